import type { TFunction } from 'i18next';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { formatDate, formatDateTime, formatMoney, formatQuantity, localeFor, valuationCentimes } from '../formats';
import { isCutKind, isNumericColumn, moneyColumns, type ColumnKind } from './columnKinds';
import { CutText } from './CutText';
import { Badge, StatusBadge, type Tone } from './StatusBadge';

export type Row = Record<string, unknown>;

const headerKeys: Record<string, string> = {
  kind: 'type',
  product: 'product_id',
  warehouse: 'warehouse_id',
  alert: 'alerts',
  created_at: 'date',
};
export const headerKeyOf = (column: string) => headerKeys[column] ?? column;

const identifierColumns = new Set(['sku', 'barcode', 'reference', 'phone', 'email', 'code']);
const identifierStyled = new Set(['sku', 'barcode', 'reference']);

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
  /** The column's kind: text of a cut kind is cut with an ellipsis, its whole text in the tooltip. */
  kind: ColumnKind;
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
  return withUnit(row, column, context) ? `${quantity} ${String(row.unit)}` : quantity;
}

const withUnit = (row: Row, column: string, context: CellContext) => column === 'quantity' && !isMissing(row.unit) && !context.unitShown;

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
  // A unit after the quantity may be long: it is the part that gets cut.
  if (numeric !== null)
    return (
      <bdi dir="ltr" title={numeric} className={withUnit(row, column, context) ? 'figure-with-unit' : undefined}>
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
  const styled = identifierStyled.has(column) ? 'identifier' : undefined;
  if (identifierColumns.has(column))
    return isCutKind(context.kind) ? (
      <CutText text={text} dir="ltr" className={styled} />
    ) : (
      <bdi dir="ltr" className={styled}>
        {text}
      </bdi>
    );
  return isCutKind(context.kind) ? <CutText text={text} /> : <bdi dir="auto">{text}</bdi>;
}
