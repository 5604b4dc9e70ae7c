// The printed count sheet of one inventory: its stored counts, never the unsaved texts.
import type { TFunction } from 'i18next';
import { formatDate, formatQuantity, localeFor } from '../../shell/formats';
import type { PrintTable } from '../print/PrintActions';
import { printColumnKinds } from '../print/printDocument';
import type { InventoryLine, InventoryRow } from './model';

export const MAX_PRINTED_LINES = 2000;

const sheetColumns = ['sku', 'barcode', 'product_id', 'expected', 'counted', 'difference', 'notes'];

function storedDifference(line: InventoryLine, language: string): string {
  if (line.counted === null) return '—';
  const difference = line.counted - line.expected;
  return `${difference > 0 ? '+' : ''}${formatQuantity(difference, language)}`;
}

export function countSheet(inventory: InventoryRow, lines: InventoryLine[], reviewText: string, t: TFunction, language: string): PrintTable {
  return {
    title: `${t('inventory')} · ${inventory.reference}`,
    headers: sheetColumns.map((column) => t(column)),
    columnKinds: printColumnKinds(sheetColumns),
    rows: lines.map((line) => [
      line.sku,
      line.barcode ?? null,
      line.name,
      formatQuantity(line.expected, language),
      line.counted === null ? '—' : formatQuantity(line.counted, language),
      storedDifference(line, language),
      line.notes ?? null,
    ]),
    details: [
      `${t('warehouse')}: ${inventory.warehouse}`,
      `${t('date')}: ${formatDate(inventory.date, localeFor(language))}`,
      `${t('status')}: ${t(inventory.status, { defaultValue: inventory.status })}`,
      reviewText,
    ],
    fileName: `Inventaire_${inventory.reference}.pdf`,
  };
}
