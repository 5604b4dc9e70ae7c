import type { TFunction } from 'i18next';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { formatDate, formatDateTime, formatMoney, formatQuantity, localeFor, valuationCentimes } from '../formats';
import { Badge, StatusBadge, type Tone } from './StatusBadge';

export type Row = Record<string, unknown>;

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

const headerKeys: Record<string, string> = {
  kind: 'type',
  product: 'product_id',
  warehouse: 'warehouse_id',
  alert: 'alerts',
  created_at: 'date',
};
export const headerKeyOf = (column: string) => headerKeys[column] ?? column;

export const isNumericColumn = (column: string) => quantityColumns.includes(column) || moneyColumns.includes(column);

const identifierColumns = new Set(['sku', 'barcode', 'reference', 'phone', 'email', 'code']);
const identifierStyled = new Set(['sku', 'barcode', 'reference']);
const truncatedColumns = new Set(['name', 'product', 'category', 'unit', 'warehouse', 'address']);

const stockStateTones: Record<string, Tone> = { out: 'negative', low: 'warning', ok: 'positive' };

function stockState(value: unknown): string {
  if (value === null || value === undefined || value === '') return 'unknown';
  const state = String(value);
  return state === 'minimum' || state === 'reorder' ? 'low' : state;
}

const isMissing = (value: unknown) => value === null || value === undefined || value === '';

export interface CellContext {
  t: TFunction;
  language: string;
  /** The table already shows a unit column, so quantities carry no unit of their own. */
  unitShown: boolean;
}

/** The shown text of a numeric cell, or null when the column is not numeric. */
function numericText(row: Row, column: string, context: CellContext): string | null {
  const value = row[column];
  if (column === 'valuation') {
    const centimes = valuationCentimes(row.quantity as number, row.purchase_price as number);
    return centimes === null ? '—' : formatMoney(centimes, context.language);
  }
  if (!isNumericColumn(column)) return null;
  if (isMissing(value)) return '—';
  if (moneyColumns.includes(column)) return formatMoney(value as number, context.language);
  const quantity = formatQuantity(value as number, context.language);
  const unit = row.unit;
  return column === 'quantity' && !isMissing(unit) && !context.unitShown ? `${quantity} ${String(unit)}` : quantity;
}

/** A stock state or alert value as its badge: minimum, reorder and low all read "low". */
export function StockStateBadge({ value }: { value: unknown }) {
  const { t } = useTranslation();
  const state = stockState(value);
  return <Badge tone={stockStateTones[state] ?? 'neutral'}>{t(`uxfinal.stock.${state}`)}</Badge>;
}

export function cellContent(row: Row, column: string, context: CellContext): ReactNode {
  const { t, language } = context;
  const value = row[column];
  if (column === 'stock_state' || column === 'alert') return <StockStateBadge value={value} />;
  const numeric = numericText(row, column, context);
  // Amounts and quantities keep their left-to-right order inside an Arabic page.
  if (numeric !== null)
    return (
      <bdi dir="ltr" title={numeric}>
        {numeric}
      </bdi>
    );
  if (isMissing(value)) return '—';
  if (column === 'active') return <StatusBadge value={Number(value) === 1 ? 'active' : 'inactive'} />;
  if (column === 'date') return formatDate(String(value), localeFor(language));
  if (column === 'created_at') return formatDateTime(String(value), localeFor(language));
  if (column === 'status') return <StatusBadge value={String(value)} />;
  if (column === 'kind') return t(String(value), { defaultValue: t('type') });
  const text = String(value);
  if (identifierColumns.has(column))
    return (
      <bdi dir="ltr" className={identifierStyled.has(column) ? 'identifier' : undefined}>
        {text}
      </bdi>
    );
  if (truncatedColumns.has(column))
    return (
      <span className="truncate" title={text}>
        {text}
      </span>
    );
  return text;
}
