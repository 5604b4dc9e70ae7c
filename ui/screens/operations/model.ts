// The shape of an operation form: its kinds, reasons, header and lines as typed.

export type OperationKind = 'entry' | 'exit' | 'transfer' | 'adjustment';

export interface ProductRow {
  id: string;
  sku: string;
  barcode?: string | null;
  name: string;
  /** The unit's name (products.search adds it). */
  unit?: string | null;
  purchase_price?: number | null;
  active: number;
}

export interface NamedRow {
  id: string;
  name: string;
  active: number;
}

export interface OperationHeader {
  date: string;
  /** The external reference typed by the user; the document's own is numbered by the back end. */
  reference: string;
  warehouse_id: string;
  destination_id: string;
  supplier_id: string;
  client_id: string;
  reason: string;
  notes: string;
}

/** One line as typed; `key` only tells React the rows apart. */
export interface LineDraft {
  key: number;
  product_id: string;
  quantity: string;
  unit_cost: string;
}

/** The most lines one document may hold. */
export const MAX_LINES = 500;

export const reasonsByKind: Record<OperationKind, string[]> = {
  entry: ['opening', 'receipt', 'return', 'manual'],
  exit: ['delivery', 'consumption', 'damage', 'supplierReturn', 'manual'],
  transfer: ['transferReason'],
  adjustment: [],
};

export const MAX_ADJUSTMENT_REASON = 200;

export function defaultReason(kind: OperationKind): string {
  return reasonsByKind[kind][0] ?? '';
}

export function createPermission(kind: OperationKind): string {
  return kind === 'adjustment' ? 'stock.adjust' : `stock.${kind}`;
}

export function showsSupplier(kind: OperationKind, reason: string): boolean {
  return (kind === 'entry' && reason !== 'return') || (kind === 'exit' && reason === 'supplierReturn');
}

export function showsClient(kind: OperationKind, reason: string): boolean {
  return (kind === 'exit' && reason !== 'supplierReturn') || (kind === 'entry' && reason === 'return');
}

let nextLineKey = 1;

export function emptyLine(): LineDraft {
  return { key: nextLineKey++, product_id: '', quantity: '', unit_cost: '' };
}

export function productLabel(product: ProductRow): string {
  return `${product.sku} · ${product.name}`;
}
