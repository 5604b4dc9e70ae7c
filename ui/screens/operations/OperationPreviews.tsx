import { Figure } from '../../shell/components/Figure';
import { useTranslation } from 'react-i18next';
import { labelSeparator } from '../../i18n';
import { formatExactQuantity, formatMoney } from '../../shell/formats';
import type { LineDraft, OperationKind, ProductRow } from './model';
import { lineTotals, lineValue, readQuantity } from './preview';

interface Props {
  kind: OperationKind;
  lines: LineDraft[];
  products: ProductRow[];
  available(productId: string): bigint | undefined;
}

const MISSING = '—';

export function OperationPreviews({ kind, lines, products, available }: Props) {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  const sep = labelSeparator(language);
  const quantityText = (value: bigint | null | undefined) => <Figure>{value === null || value === undefined ? MISSING : formatExactQuantity(value, language)}</Figure>;
  const chosen = lines
    .filter((line) => line.product_id !== '')
    .map((line) => ({ line, product: products.find((product) => product.id === line.product_id) }));
  const totals = lineTotals(lines, kind === 'adjustment');

  return (
    <div className="operation-previews">
      {kind === 'entry' && chosen.length > 0 && (
        <ul className="preview-list">
          {chosen.map(({ line, product }) => {
            const value = lineValue(line);
            return (
              <li key={line.key}>
                <bdi className="identifier">{product?.sku ?? MISSING}</bdi> · {t('final.lineValue')}
                {sep}
                <Figure>{value === null ? MISSING : formatMoney(value, language)}</Figure>
              </li>
            );
          })}
        </ul>
      )}
      {(kind === 'exit' || kind === 'transfer') && chosen.length > 0 && (
        <section className="preview-block" aria-label={t('final.availability')}>
          <h3>{t('final.availability')}</h3>
          <ul className="preview-list">
            {chosen.map(({ line, product }) => (
              <li key={line.key}>
                {product?.name ?? MISSING}
                {sep}
                {quantityText(available(line.product_id))}
              </li>
            ))}
          </ul>
          <p className="form-help">{t('polish.previewOnly')}</p>
        </section>
      )}
      {kind === 'adjustment' && chosen.length > 0 && (
        <section className="preview-block">
          <ul className="preview-list">
            {chosen.map(({ line, product }) => {
              const current = available(line.product_id);
              const typed = readQuantity(line.quantity, true);
              const result = current === undefined || typed === null ? null : current + typed;
              return (
                <li key={line.key}>
                  {product?.name ?? MISSING} · {t('polish.current')}
                  {sep}
                  {quantityText(current)} · {t('adjustment')}
                  {sep}
                  {quantityText(typed)} · {t('polish.result')}
                  {sep}
                  {quantityText(result)}
                </li>
              );
            })}
          </ul>
          <p className="form-help">{t('polish.previewOnly')}</p>
        </section>
      )}
      <p className="operation-footer">
        {t('polish.lineCount', { count: totals.chosen })} · {t('quantity')}
        {sep}
        {quantityText(totals.quantity)}
        {kind === 'entry' && totals.value !== null && (
          <>
            {' · '}
            {t('polish.indicativeValue')}
            {sep}
            <Figure>{formatMoney(totals.value, language)}</Figure>
          </>
        )}
        {' · '}
        <span className="form-help">{t('mixedUnits')}</span>
      </p>
    </div>
  );
}
