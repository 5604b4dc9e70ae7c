import type { Row } from '../../shell/components/cells';

/** The reply of `products.detail` and `warehouses.detail`. */
export interface EntityDetailReply {
  record: Row | null;
  stock: {
    rows: Row[];
    total: number;
    summary?: { valuationCentimes?: string; quantity?: string; lowCount?: number };
    unitQuantities?: { unit: string; quantity: string }[];
  };
  movements: { rows: Row[] };
}

const missing = (value: unknown) => value === null || value === undefined || value === '';

/** The caller's record if it has one, else the reply's; category and unit fall back on the first stock row. */
export function shownRecord(given: Row | undefined, reply: EntityDetailReply | null): Row | null {
  const record = given ?? reply?.record ?? null;
  if (!record) return null;
  const first = reply?.stock.rows[0];
  if (!first) return record;
  return {
    ...record,
    category: missing(record.category) ? first.category : record.category,
    unit: missing(record.unit) ? first.unit : record.unit,
  };
}

export const isShown = (value: unknown) => !missing(value);
