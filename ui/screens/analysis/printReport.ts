// The printed form of a report: every matching row (up to the print limit), the
// report's figures and the filters that narrowed it.
import type { TFunction } from 'i18next';
import type { Row } from '../../shell/components/cells';
import {
  formatDate,
  formatDateTime,
  formatExactQuantity,
  formatMoney,
  formatQuantity,
  localeFor,
  valuationCentimes,
} from '../../shell/formats';
import { companyDetails } from '../print/companyDetails';
import { printColumnKinds, type PrintCell } from '../print/printDocument';
import type { PrintTable } from '../print/PrintActions';
import type { OptionLists } from './useAnalysisData';
import { filterKeys, isMovementView, type Filters, type ReportResult } from './model';
import { ledgerNote, type KnownReversals } from './reversalNotes';

/** The most rows a printed report holds. */
export const MAX_PRINTED_ROWS = 2000;

const quantityCells = new Set(['quantity', 'minimum_stock', 'reorder_threshold', 'expected', 'counted', 'difference', 'after_quantity']);
const translatedCells = new Set(['kind', 'status', 'alert']);

const isMissing = (value: unknown) => value === null || value === undefined;

function printedCell(row: Row, column: string, { t, language, report, reversals }: ReportPrintContext): PrintCell {
  const value = row[column];
  if (quantityCells.has(column)) return isMissing(value) ? '' : formatQuantity(value as number, language);
  if (column === 'purchase_price') return formatMoney(isMissing(value) ? 0 : (value as number), language);
  if (column === 'valuation') {
    const centimes = valuationCentimes(row.quantity as number, row.purchase_price as number);
    return centimes === null ? '' : formatMoney(centimes, language);
  }
  if (isMissing(value)) return null;
  if (translatedCells.has(column)) return t(String(value), { defaultValue: String(value) });
  // A movement's notes are its document's, which the engine may have written; an inventory line's are the counter's.
  if (column === 'notes' && isMovementView(report)) return ledgerNote(row, reversals, t);
  if (column === 'date') return formatDate(String(value), localeFor(language));
  if (column === 'created_at') return formatDateTime(String(value), localeFor(language));
  return typeof value === 'number' ? value : String(value);
}

const filterLabels: Partial<Record<string, string>> = { from: 'periodFrom', to: 'periodTo', alert: 'alerts' };
const recordFilters: Partial<Record<string, keyof OptionLists>> = {
  warehouse_id: 'warehouses',
  category_id: 'categories',
  product_id: 'products',
};

function filterDetails(filters: Filters, options: OptionLists, t: TFunction): string[] {
  return filterKeys
    .filter((key) => key !== 'document_id' && filters[key] !== '')
    .map((key) => {
      const list = recordFilters[key];
      const value = list ? String(options[list].find((record) => record.id === filters[key])?.name ?? '—') : filters[key];
      return `${t(filterLabels[key] ?? key)}: ${value}`;
    });
}

function figureDetails(result: ReportResult, t: TFunction, language: string): string[] {
  const lines: string[] = [];
  const valuation = result.summary?.valuationCentimes;
  if (valuation !== undefined && valuation !== null) {
    lines.push(`${t('valuation')}: ${formatMoney(valuation as string, language)}`, t('valuationHint'));
  }
  for (const { unit, quantity } of result.unitQuantities ?? []) lines.push(`${unit}: ${formatExactQuantity(quantity, language)}`);
  for (const { unit, entries, exits } of result.unitMovements ?? []) {
    lines.push([unit, `${t('entry')} ${formatQuantity(entries, language)}`, `${t('exit')} ${formatQuantity(exits, language)}`].join(' · '));
  }
  return lines;
}

export interface ReportPrintContext {
  report: string;
  columns: string[];
  filters: Filters;
  options: OptionLists;
  /** What the ledger rows' documents reverse, learnt beforehand. */
  reversals: KnownReversals;
  t: TFunction;
  language: string;
}

/** The print table of a report reply asked with the print limit; PRINT_LIMIT when it holds more rows. */
export function reportTable(result: ReportResult, context: ReportPrintContext): PrintTable {
  const { report, columns, filters, options, t, language } = context;
  if (result.total > MAX_PRINTED_ROWS) throw new Error('PRINT_LIMIT');
  return {
    title: t(report === 'stock' ? 'stock' : `report_${report}`),
    headers: columns.map((column) => t(column === 'alert' ? 'alerts' : column)),
    columnKinds: printColumnKinds(columns),
    rows: result.rows.map((row) => columns.map((column) => printedCell(row, column, context))),
    details: [
      ...companyDetails(result.company, t),
      t(`final.report.${report}`),
      t('totalRows', { count: result.total }),
      ...figureDetails(result, t, language),
      ...filterDetails(filters, options, t),
    ],
    fileName: report === 'stock' ? 'Etat_Stock.pdf' : `Rapport_${report}.pdf`,
  };
}
