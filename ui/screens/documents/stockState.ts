export type StockState = 'unknown' | 'out' | 'low' | 'ok';

type Scaled = number | string | null | undefined;

// Thousandths may arrive as text; BigInt keeps the comparison exact.
function scaled(value: Scaled): bigint | null {
  if (value === null || value === undefined) return null;
  const text = String(value).trim();
  return /^-?\d+$/.test(text) ? BigInt(text) : null;
}

/** The stock state of a product row from its quantity and thresholds, all in thousandths. */
export function stockStateOf(row: { quantity?: Scaled; minimum_stock?: Scaled; reorder_threshold?: Scaled }): StockState {
  const quantity = scaled(row.quantity);
  if (quantity === null) return 'unknown';
  if (quantity === 0n) return 'out';
  const minimum = scaled(row.minimum_stock) ?? 0n;
  const reorder = scaled(row.reorder_threshold) ?? 0n;
  return quantity < minimum || quantity <= reorder ? 'low' : 'ok';
}
