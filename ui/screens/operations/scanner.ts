import { formatScaledInput, parseScaled } from '../../shell/formats';
import { emptyLine, type LineDraft, type ProductRow } from './model';

/** The scanned product among a look-up's answers: active, with that barcode or SKU ignoring case. */
export function scannedProduct(found: ProductRow[], code: string): ProductRow | undefined {
  const wanted = code.toLowerCase();
  return found.find((product) => product.active === 1 && [product.barcode ?? '', product.sku].some((text) => text.toLowerCase() === wanted));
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
