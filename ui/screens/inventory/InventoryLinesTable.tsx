import { useTranslation } from 'react-i18next';
import { Figure } from '../../shell/components/Figure';
import { Badge } from '../../shell/components/StatusBadge';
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
  const headers = ['sku', 'barcode', 'product_id', 'expected', 'counted', 'difference', 'status', 'notes'];
  return (
    <div className="table-scroll">
      <table className="data-table inventory-lines">
        <thead>
          <tr>
            {headers.map((header) => (
              <th key={header} scope="col">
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
                  <td>
                    <bdi className="identifier">{line.sku}</bdi>
                  </td>
                  <td>{line.barcode ? <bdi className="identifier">{line.barcode}</bdi> : '—'}</td>
                  <td>{line.name}</td>
                  <td className="numeric">
                    <Figure>{formatQuantity(line.expected, i18n.language)}</Figure>
                  </td>
                  <td className="numeric">
                    <input
                      id={countFieldId(line.product_id)}
                      aria-label={`${t('counted')} ${line.sku}`}
                      inputMode="decimal"
                      disabled={!countEditable}
                      value={counts[line.product_id] ?? ''}
                      onChange={(event) => onCount(line.product_id, event.target.value)}
                    />
                  </td>
                  <td className="numeric">
                    <strong>
                      <Figure>{signedQuantity(difference, i18n.language)}</Figure>
                    </strong>
                  </td>
                  <td>
                    {difference === null ? (
                      <Badge tone="neutral">{t('polish.notCounted')}</Badge>
                    ) : (
                      <Badge tone={difference === 0 ? 'positive' : 'warning'}>{t('polish.counted')}</Badge>
                    )}
                  </td>
                  <td>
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
    </div>
  );
}
