import { CutText } from '../../shell/components/CutText';
import { Amount, Figure } from '../../shell/components/Figure';
import { useTranslation } from 'react-i18next';
import { labelSeparator } from '../../i18n';
import type { Row } from '../../shell/components/cells';
import { Metric } from '../../shell/components/States';
import { formatExactQuantity, formatMoney, formatQuantity } from '../../shell/formats';
import { detailFields, type DetailEntity, type FieldFormat } from './entityFields';
import { isShown, type EntityDetailReply } from './detail';
import { stockStateOf } from './stockState';

function FieldValue({ value, format }: { value: unknown; format: FieldFormat }) {
  const { i18n } = useTranslation();
  if (format === 'money') return <Figure>{formatMoney(value as number, i18n.language)}</Figure>;
  if (format === 'quantity') return <Figure>{formatQuantity(value as number, i18n.language)}</Figure>;
  if (format === 'identifier') return <CutText text={String(value)} dir="ltr" />;
  // User text reads in its own direction, whatever the page's.
  return <bdi dir="auto">{String(value)}</bdi>;
}

export function RecordFields({ entity, record }: { entity: DetailEntity; record: Row | null }) {
  const { t } = useTranslation();
  const shown = detailFields[entity].filter(([key]) => record && isShown(record[key]));
  if (!record || shown.length === 0) return null;
  return (
    <dl className="detail-fields">
      {shown.map(([key, format]) => (
        <div key={key}>
          <dt>{t(key)}</dt>
          <dd>
            <FieldValue value={record[key]} format={format} />
          </dd>
        </div>
      ))}
    </dl>
  );
}

export function DetailMetrics({ entity, record, reply }: { entity: DetailEntity; record: Row | null; reply: EntityDetailReply }) {
  const { t, i18n } = useTranslation();
  const { stock } = reply;
  const language = i18n.language;
  const valuation = <Metric label={t('valuation')} value={<Amount text={formatMoney(stock.summary?.valuationCentimes ?? 0, language)} />} />;
  if (entity === 'products') {
    const quantity = record?.quantity ?? stock.summary?.quantity ?? 0;
    const state = stockStateOf({ ...record, quantity: quantity as number });
    return (
      <div className="detail-metrics">
        {valuation}
        <Metric label={t('warehouses')} value={String(stock.total ?? 0)} />
        <Metric label={t('workflow.product.total')} value={formatExactQuantity(quantity as number, language)} />
        <Metric label={t('workflow.product.status')} value={t(`uxfinal.stock.${state}`)} />
      </div>
    );
  }
  const lowCount = stock.summary?.lowCount ?? stock.rows.filter((row) => row.alert !== 'ok').length;
  return (
    <div className="detail-metrics">
      {valuation}
      <Metric
        label={t('polish.stockCount')}
        value={String(stock.total ?? 0)}
        help={stock.total > stock.rows.length ? t('polish.filtered') : undefined}
      />
      <Metric label={t('polish.lowCount')} value={String(lowCount)} />
    </div>
  );
}

export function UnitTotals({ reply }: { reply: EntityDetailReply }) {
  const { t, i18n } = useTranslation();
  return (
    <div className="detail-units">
      <p className="form-help">{t('mixedUnits')}</p>
      {(reply.stock.unitQuantities ?? []).map((entry) => (
        <p key={entry.unit}>
          <bdi dir="auto">{entry.unit}</bdi>
          {labelSeparator(i18n.language)}
          <Figure>{formatExactQuantity(entry.quantity, i18n.language)}</Figure>
        </p>
      ))}
    </div>
  );
}
