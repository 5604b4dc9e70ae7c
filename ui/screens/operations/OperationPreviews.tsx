import { memo, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { labelSeparator } from '../../i18n';
import { Figure } from '../../shell/components/Figure';
import { formatExactQuantity, formatMoney } from '../../shell/formats';
import type { LineDraft, OperationKind, ProductRow } from './model';
import { lineTotals, lineValue, readQuantity } from './preview';

interface Props {
  kind: OperationKind;
  lines: LineDraft[];
  productsById: ReadonlyMap<string, ProductRow>;
  available(productId: string): bigint | undefined;
}

const MISSING = '—';

function QuantityFigure({ value }: { value: bigint | null | undefined }) {
  const { i18n } = useTranslation();
  return <Figure>{value === null || value === undefined ? MISSING : formatExactQuantity(value, i18n.language)}</Figure>;
}

// One item per chosen line; each renders again only when its own line or figure changes.

const LineValueItem = memo(function LineValueItem({ line, sku }: { line: LineDraft; sku: string | undefined }) {
  const { t, i18n } = useTranslation();
  const value = lineValue(line);
  return (
    <li>
      <bdi className="identifier">{sku ?? MISSING}</bdi> · {t('final.lineValue')}
      {labelSeparator(i18n.language)}
      <Figure>{value === null ? MISSING : formatMoney(value, i18n.language)}</Figure>
    </li>
  );
});

const AvailabilityItem = memo(function AvailabilityItem({ name, current }: { name: string | undefined; current: bigint | undefined }) {
  const { i18n } = useTranslation();
  return (
    <li>
      {name ?? MISSING}
      {labelSeparator(i18n.language)}
      <QuantityFigure value={current} />
    </li>
  );
});

const AdjustmentItem = memo(function AdjustmentItem({ line, name, current }: { line: LineDraft; name: string | undefined; current: bigint | undefined }) {
  const { t, i18n } = useTranslation();
  const sep = labelSeparator(i18n.language);
  const typed = readQuantity(line.quantity, true);
  const result = current === undefined || typed === null ? null : current + typed;
  return (
    <li>
      {name ?? MISSING} · {t('polish.current')}
      {sep}
      <QuantityFigure value={current} /> · {t('adjustment')}
      {sep}
      <QuantityFigure value={typed} /> · {t('polish.result')}
      {sep}
      <QuantityFigure value={result} />
    </li>
  );
});

export const OperationPreviews = memo(function OperationPreviews({ kind, lines, productsById, available }: Props) {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  const sep = labelSeparator(language);
  const chosen = lines.filter((line) => line.product_id !== '');
  const totals = useMemo(() => lineTotals(lines, kind === 'adjustment'), [lines, kind]);

  return (
    <div className="operation-previews">
      {kind === 'entry' && chosen.length > 0 && (
        <ul className="preview-list">
          {chosen.map((line) => (
            <LineValueItem key={line.key} line={line} sku={productsById.get(line.product_id)?.sku} />
          ))}
        </ul>
      )}
      {(kind === 'exit' || kind === 'transfer') && chosen.length > 0 && (
        <section className="preview-block" aria-label={t('final.availability')}>
          <h3>{t('final.availability')}</h3>
          <ul className="preview-list">
            {chosen.map((line) => (
              <AvailabilityItem key={line.key} name={productsById.get(line.product_id)?.name} current={available(line.product_id)} />
            ))}
          </ul>
          <p className="form-help">{t('polish.previewOnly')}</p>
        </section>
      )}
      {kind === 'adjustment' && chosen.length > 0 && (
        <section className="preview-block">
          <ul className="preview-list">
            {chosen.map((line) => (
              <AdjustmentItem key={line.key} line={line} name={productsById.get(line.product_id)?.name} current={available(line.product_id)} />
            ))}
          </ul>
          <p className="form-help">{t('polish.previewOnly')}</p>
        </section>
      )}
      <p className="operation-footer">
        {t('polish.lineCount', { count: totals.chosen })} · {t('quantity')}
        {sep}
        <QuantityFigure value={totals.quantity} />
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
});
