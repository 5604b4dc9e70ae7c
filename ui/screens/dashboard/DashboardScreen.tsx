import { useTranslation } from 'react-i18next';
import { Button } from '../../shell/components/Button';
import { ContextActions, QuickActions } from './DashboardActions';
import { DashboardTables } from './DashboardTables';
import { DashboardTiles } from './DashboardTiles';
import type { DashboardSummary, Navigate } from './summary';
import { analysisTables, mainTables } from './tables';
import { useOperationLoad } from '../useOperationLoad';
import './dashboard.css';

export function DashboardScreen({ navigate }: { navigate?: Navigate }) {
  const { t } = useTranslation();
  const { reply: summary, failed, retry } = useOperationLoad<DashboardSummary>('dashboard');

  if (!summary)
    return failed ? (
      <div className="dashboard-waiting">
        <Button variant="outline" onClick={retry}>
          {t('ux.retry')}
        </Button>
      </div>
    ) : (
      <p className="dashboard-waiting" role="status">
        {t('common.loading')}
      </p>
    );

  return (
    <div className="dashboard">
      <QuickActions navigate={navigate} />
      <ContextActions summary={summary} navigate={navigate} />
      <DashboardTiles summary={summary} navigate={navigate} />
      <DashboardTables tables={mainTables} summary={summary} navigate={navigate} />
      <section className="dashboard-analysis" aria-labelledby="dashboard-analysis-title">
        <h2 id="dashboard-analysis-title">{t('micro.quickAnalysis')}</h2>
        <DashboardTables tables={analysisTables} summary={summary} />
      </section>
    </div>
  );
}
