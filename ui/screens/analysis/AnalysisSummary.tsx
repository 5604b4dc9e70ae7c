import { useTranslation } from 'react-i18next';
import { Amount } from '../../shell/components/Figure';
import { Metric } from '../../shell/components/States';
import { Badge, type Tone } from '../../shell/components/StatusBadge';
import { formatExactQuantity, formatMoney, formatQuantity, localeFor } from '../../shell/formats';
import type { ReportResult } from './model';

export interface AnalysisSummaryProps {
  result: ReportResult;
  movementView: boolean;
  inventoryView: boolean;
  alertsPage: boolean;
}

const pageAlertBadges: { level: string; title: string; tone: Tone }[] = [
  { level: 'out', title: 'analysis.out', tone: 'negative' },
  { level: 'minimum', title: 'analysis.low', tone: 'warning' },
  { level: 'reorder', title: 'analysis.reorder', tone: 'warning' },
];

/** Quantities arrive as decimal texts that may exceed a JS number; zero is any run of zeros. */
const isZero = (text: unknown) => /^-?0+$/.test(String(text ?? '0'));

export function AnalysisSummary({ result, movementView, inventoryView, alertsPage }: AnalysisSummaryProps) {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  const summary = result.summary ?? {};
  const valuation = summary.valuationCentimes as string | undefined;
  const stockView = !movementView && !inventoryView;
  const units = result.unitQuantities ?? [];
  const shownUnits = units.filter((entry) => !isZero(entry.quantity));
  const flows = (result.unitMovements ?? []).filter((entry) => Number(entry.entries) !== 0 || Number(entry.exits) !== 0);

  return (
    <section className="analysis-summary" aria-label={t('analysis.summary')}>
      <div className="analysis-metrics">
        <Metric
          label={t(movementView ? 'analysis.movements' : 'analysis.results')}
          value={new Intl.NumberFormat(localeFor(language)).format(result.total)}
        />
        {stockView && valuation !== undefined && <Metric label={t('valuation')} value={<Amount text={formatMoney(valuation, language)} />} />}
        {inventoryView && (
          <>
            <Metric label={t('differences')} value={String(summary.differences ?? 0)} />
            <Metric label={t('uncounted')} value={String(summary.uncounted ?? 0)} />
          </>
        )}
      </div>
      {stockView && units.length > 0 && (
        <div className="analysis-units">
          <h3>{t('analysis.units')}</h3>
          {shownUnits.length === 0 ? (
            <p>{t('analysis.zeroUnits')}</p>
          ) : (
            <ul>
              {shownUnits.map((entry) => (
                <li key={entry.unit}>
                  <bdi dir="auto">{entry.unit}</bdi> <bdi dir="ltr">{formatExactQuantity(entry.quantity, language)}</bdi>
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
      {movementView && flows.length > 0 && (
        <div className="analysis-units">
          <h3>{t('analysis.unitFlows')}</h3>
          <ul>
            {flows.map((entry) => (
              <li key={entry.unit}>
                <bdi dir="auto">{entry.unit}</bdi> · {t('entry')} <bdi dir="ltr">{formatQuantity(entry.entries, language)}</bdi> · {t('exit')}{' '}
                <bdi dir="ltr">{formatQuantity(entry.exits, language)}</bdi>
              </li>
            ))}
          </ul>
        </div>
      )}
      {alertsPage && result.rows.length > 0 && (
        <div className="analysis-page-alerts">
          <h3>{t('analysis.pageAlerts')}</h3>
          {pageAlertBadges.map(({ level, title, tone }) => (
            <Badge key={level} tone={tone}>
              {t(title)} {result.rows.filter((row) => row.alert === level).length}
            </Badge>
          ))}
        </div>
      )}
      {!inventoryView && <p className="analysis-note">{t('mixedUnits')}</p>}
      {valuation !== undefined && (
        <details className="analysis-note">
          <summary>{t('valuation')}</summary>
          {t('valuationHint')}
        </details>
      )}
    </section>
  );
}
