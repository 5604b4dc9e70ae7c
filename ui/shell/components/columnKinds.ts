// How each column of a data table takes its share of the width. Screens name
// the kind of their own columns as data (`columnKinds` of `DataTable`); the
// standard columns have theirs here.

/**
 * - whole kinds (`reference`, `date`, `figure`, `badge`): as wide as their
 *   widest cell, always on one line and never cut;
 * - cut kinds (`name`, `text`, `code`): share the room that is left, a name
 *   taking the larger part; a longer text is cut with an ellipsis and shown
 *   whole in its tooltip.
 */
export type ColumnKind = 'name' | 'text' | 'code' | 'reference' | 'date' | 'figure' | 'badge';

export type ColumnKinds = Record<string, ColumnKind>;

export const quantityColumns = [
  'quantity',
  'minimum_stock',
  'reorder_threshold',
  'maximum_stock',
  'before_quantity',
  'after_quantity',
  'expected',
  'counted',
  'difference',
];
export const moneyColumns = ['purchase_price', 'sale_price', 'unit_cost', 'valuationCentimes', 'valuation'];

export const isNumericColumn = (column: string) => quantityColumns.includes(column) || moneyColumns.includes(column);

const standardKinds: ColumnKinds = {
  name: 'name',
  product: 'name',
  sku: 'code',
  barcode: 'code',
  code: 'code',
  phone: 'code',
  email: 'code',
  ice: 'code',
  username: 'code',
  reference: 'reference',
  date: 'date',
  created_at: 'date',
  kind: 'badge',
  status: 'badge',
  alert: 'badge',
  stock_state: 'badge',
  active: 'badge',
};

export function columnKindOf(column: string, kinds?: ColumnKinds): ColumnKind {
  return kinds?.[column] ?? (isNumericColumn(column) ? 'figure' : (standardKinds[column] ?? 'text'));
}

export const isCutKind = (kind: ColumnKind) => kind === 'name' || kind === 'text' || kind === 'code';
