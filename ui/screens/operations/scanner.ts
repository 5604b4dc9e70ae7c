import { formatScaledInput, parseScaled } from '../../shell/formats';
import type { CallOperation } from '../../shell/session';
import { emptyLine, type LineDraft, type ProductRow } from './model';

/** The product among `found` whose barcode or SKU is the code ignoring case, active (1) or archived (0). */
function productWithCode(found: ProductRow[], code: string, active: number): ProductRow | undefined {
  const wanted = code.toLowerCase();
  return found.find((product) => product.active === active && [product.barcode ?? '', product.sku].some((text) => text.toLowerCase() === wanted));
}

/**
 * The active product a scanned code names. The look-up answers active products
 * only; when it finds none, the catalogue search, which holds archived products
 * too, tells an archived product's code (INACTIVE_REFERENCE, as a posting that
 * names it would be answered) from a code that no product has (UNKNOWN_BARCODE).
 */
export async function lookUpScanned(call: CallOperation, code: string): Promise<ProductRow> {
  const product = productWithCode(await call<ProductRow[]>('products.lookup', { search: code }), code, 1);
  if (product) return product;
  // Exact matches come first, and a code is the barcode of one product and the SKU of one at most.
  const archived = await call<ProductRow[]>('products.search', { search: code, active: '0', limit: 2 });
  throw new Error(productWithCode(archived, code, 0) ? 'INACTIVE_REFERENCE' : 'UNKNOWN_BARCODE');
}

const ONE_UNIT = 1000;

/**
 * The lines after scanning a product: one more unit on its line, or a new line
 * of one unit at its purchase price in place of the lines without a product.
 * Throws INVALID_INPUT when its line's quantity does not read as a count to add to.
 */
export function linesAfterScan(lines: LineDraft[], product: ProductRow): LineDraft[] {
  const existing = lines.find((line) => line.product_id === product.id);
  if (existing) {
    const current = existing.quantity.trim() === '' ? 0 : parseScaled(existing.quantity, 3);
    const quantity = formatScaledInput(current + ONE_UNIT, 3);
    return lines.map((line) => (line === existing ? { ...line, quantity } : line));
  }
  return [
    ...lines.filter((line) => line.product_id !== ''),
    { ...emptyLine(), product_id: product.id, quantity: '1', unit_cost: formatScaledInput(product.purchase_price, 2) },
  ];
}
