import { useTranslation } from 'react-i18next';
import { reportKinds, type ReportKind } from './model';

export function ReportChooser({ chosen, onChoose }: { chosen: ReportKind; onChoose(report: ReportKind): void }) {
  const { t } = useTranslation();
  return (
    <>
      <div className="analysis-report-kinds" role="group" aria-label={t('reports')}>
        {reportKinds.map((report) => (
          <button key={report} type="button" className="analysis-report-kind" aria-pressed={report === chosen} onClick={() => onChoose(report)}>
            <strong>{t(`report_${report}`)}</strong>
            <small>{t(`final.report.${report}`)}</small>
          </button>
        ))}
      </div>
      <h2>{t(`report_${chosen}`)}</h2>
      <p>{t(`final.report.${chosen}`)}</p>
    </>
  );
}
