import { useTranslation } from 'react-i18next';
import { columnKindOf, type ColumnKinds } from '../../shell/components/columnKinds';
import { CutText } from '../../shell/components/CutText';
import { Figure } from '../../shell/components/Figure';
import { Badge } from '../../shell/components/StatusBadge';
import { TableFrame } from '../../shell/components/TableFrame';
import { formatQuantity } from '../../shell/formats';
import { differenceOf, type InventoryLine, type Texts } from './model';

interface Props {
  lines: InventoryLine[];
  counts: Texts;
  notes: Texts;
  countEditable: boolean;
  noteEditable: boolean;
  onCount(productId: string, text: string): void;
  onNote(productId: string, text: string): void;
}

const headers = ['sku', 'barcode', 'product_id', 'expected', 'counted', 'difference', 'status', 'notes'];
const headerKinds: ColumnKinds = { product_id: 'name', counted: 'figure', difference: 'figure', notes: 'text' };
/** The shared table's width rules: the product name and the note field share what the figures leave. */
const kindClass = Object.fromEntries(
  headers.map((header) => {
    const kind = columnKindOf(header, headerKinds);
    return [header, kind === 'figure' ? 'col-figure numeric' : `col-${kind}`];
  }),
);

export function countFieldId(productId: string): string {
  return `count-${productId}`;
}

/** A signed quantity: "+" before a positive value. */
export function signedQuantity(value: number | null, language: string): string {
  if (value === null) return '—';
  return `${value > 0 ? '+' : ''}${formatQuantity(value, language)}`;
}

export function InventoryLinesTable({ lines, counts, notes, countEditable, noteEditable, onCount, onNote }: Props) {
  const { t, i18n } = useTranslation();
  return (
    <TableFrame>
      <table className="data-table inventory-lines">
        <thead>
          <tr>
            {headers.map((header) => (
              <th key={header} scope="col" className={kindClass[header]}>
                {t(header)}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {lines.length === 0 ? (
            <tr>
              <td colSpan={headers.length} className="empty-cell">
                {t('polish.emptyInventory')}
              </td>
            </tr>
          ) : (
            lines.map((line) => {
              const difference = differenceOf(line, counts[line.product_id]);
              return (
                <tr key={line.product_id}>
                  <td className={kindClass.sku}>
                    <CutText text={line.sku} dir="ltr" className="identifier" />
                  </td>
                  <td className={kindClass.barcode}>{line.barcode ? <CutText text={line.barcode} dir="ltr" className="identifier" /> : '—'}</td>
                  <td className={kindClass.product_id}>
                    <CutText text={line.name} />
                  </td>
                  <td className={kindClass.expected}>
                    <Figure>{formatQuantity(line.expected, i18n.language)}</Figure>
                  </td>
                  <td className={kindClass.counted}>
                    <input
                      id={countFieldId(line.product_id)}
                      aria-label={`${t('counted')} ${line.sku}`}
                      inputMode="decimal"
                      disabled={!countEditable}
                      value={counts[line.product_id] ?? ''}
                      onChange={(event) => onCount(line.product_id, event.target.value)}
                    />
                  </td>
                  <td className={kindClass.difference}>
                    <strong>
                      <Figure>{signedQuantity(difference, i18n.language)}</Figure>
                    </strong>
                  </td>
                  <td className={kindClass.status}>
                    {difference === null ? (
                      <Badge tone="neutral">{t('polish.notCounted')}</Badge>
                    ) : (
                      <Badge tone={difference === 0 ? 'positive' : 'warning'}>{t('polish.counted')}</Badge>
                    )}
                  </td>
                  <td className={kindClass.notes}>
                    <input
                      className="note-input"
                      aria-label={`${t('notes')} ${line.sku}`}
                      disabled={!noteEditable}
                      value={notes[line.product_id] ?? ''}
                      onChange={(event) => onNote(line.product_id, event.target.value)}
                    />
                  </td>
                </tr>
              );
            })
          )}
        </tbody>
      </table>
    </TableFrame>
  );
}
