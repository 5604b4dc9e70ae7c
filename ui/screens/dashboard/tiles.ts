import { formatMoney, formatQuantity, localeFor } from '../../shell/formats';
import type { PageId } from '../../shell/navigation';
import type { DashboardSummary } from './summary';

export type TileTone = 'danger' | 'warning' | 'plain';

export interface TileDefinition {
  labelKey: string;
  tooltipKey?: string;
  /** The value is an amount with its currency. */
  money?: boolean;
  target: PageId;
  params?: Record<string, unknown>;
  value(summary: DashboardSummary, language: string): string;
  tone?(summary: DashboardSummary): TileTone;
}

const count = (value: number | undefined, language: string) =>
  new Intl.NumberFormat(localeFor(language)).format(Number(value ?? 0));

// A month's tile shows its document count; the quantity only stands in when the count is missing.
const documentsOrQuantity = (documents: number | undefined, quantity: number | undefined, language: string) =>
  documents === undefined || documents === null ? formatQuantity(quantity ?? 0, language) : count(documents, language);

export const dashboardTiles: TileDefinition[] = [
  {
    labelKey: 'valuation',
    tooltipKey: 'rework.valuationTooltip',
    money: true,
    target: 'stock',
    value: (summary, language) => formatMoney(summary.valuationCentimes, language),
  },
  {
    labelKey: 'polish.activeProducts',
    target: 'products',
    value: (summary, language) => count(summary.products, language),
  },
  {
    labelKey: 'out',
    target: 'alerts',
    params: { alert: 'out' },
    value: (summary, language) => count(summary.outOfStock, language),
    tone: (summary) => (summary.outOfStock > 0 ? 'danger' : 'plain'),
  },
  {
    labelKey: 'polish.belowThreshold',
    target: 'alerts',
    params: { alert: 'low' },
    value: (summary, language) => count(summary.alerts, language),
    tone: (summary) => (summary.alerts > 0 ? 'warning' : 'plain'),
  },
  {
    labelKey: 'monthEntries',
    target: 'documents',
    value: ({ monthly }, language) => documentsOrQuantity(monthly.entryDocuments, monthly.entries, language),
  },
  {
    labelKey: 'monthExits',
    target: 'documents',
    value: ({ monthly }, language) => documentsOrQuantity(monthly.exitDocuments, monthly.exits, language),
  },
];
