import type { Row } from '../../shell/components/cells';
import { isCalendarDate } from '../../shell/formats';

export type AnalysisPage = 'stock' | 'alerts' | 'movements' | 'reports';

export const REPORT_PAGE_SIZE = 50;

/** The buttons of the reports page, in order (the catalogue is exported from its own screen). */
export const reportKinds = ['stock', 'warehouse', 'movements', 'entries', 'exits', 'out', 'low', 'valuation', 'inventory'] as const;
export type ReportKind = (typeof reportKinds)[number];

export const filterKeys = [
  'search',
  'warehouse_id',
  'category_id',
  'product_id',
  'kind',
  'from',
  'to',
  'operator_id',
  'document_id',
  'reference',
  'alert',
] as const;
export type FilterKey = (typeof filterKeys)[number];
export type Filters = Record<FilterKey, string>;

export function initialFilters(page: AnalysisPage, alert?: string): Filters {
  const filters = Object.fromEntries(filterKeys.map((key) => [key, ''])) as Filters;
  filters.alert = alert ?? (page === 'alerts' ? 'low' : '');
  return filters;
}

/** How many filters narrow the list; the document id is never one the user sets. */
export function activeFilterCount(filters: Filters): number {
  return filterKeys.filter((key) => key !== 'document_id' && filters[key] !== '').length;
}

export interface ReportResult {
  report?: string;
  rows: Row[];
  total: number;
  summary: Record<string, unknown>;
  unitQuantities?: { unit: string; quantity: string }[];
  unitMovements?: { unit: string; entries: number; exits: number }[];
  company?: { key: string; value: string }[];
}

export const emptyResult = (): ReportResult => ({ rows: [], total: 0, summary: {} });

export function reportNameOf(page: AnalysisPage, chosen: ReportKind): string {
  if (page === 'reports') return chosen;
  return page === 'movements' ? 'movements' : 'stock';
}

export const isMovementView = (report: string) => report === 'movements' || report === 'entries' || report === 'exits';
export const isInventoryView = (report: string) => report === 'inventory';

export function requestArguments(filters: Filters, report: string, page: number): Record<string, unknown> {
  return { ...filters, report, limit: REPORT_PAGE_SIZE, offset: page * REPORT_PAGE_SIZE };
}

/** Both date filters are empty or name a date: while one holds a text that names none, nothing is asked. */
export function datesNamed(filters: Filters): boolean {
  return [filters.from, filters.to].every((date) => date === '' || isCalendarDate(date));
}

/** The filters a newly chosen report starts without; the record choices stay. */
export const filtersClearedByReportChoice: FilterKey[] = ['kind', 'from', 'to', 'alert', 'search'];

export const stockStateOptions: Record<'stock' | 'alerts', string[]> = {
  stock: ['', 'ok', 'low', 'out', 'minimum', 'reorder'],
  alerts: ['low', 'out', 'minimum', 'reorder'],
};

export const movementKinds = ['', 'entry', 'exit', 'transfer_in', 'transfer_out', 'adjustment', 'inventory'];

export function pageCountOf(total: number): number {
  return Math.max(1, Math.ceil(total / REPORT_PAGE_SIZE));
}
