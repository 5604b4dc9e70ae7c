import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSession } from '../../shell/SessionContext';
import { Button } from '../../shell/components/Button';
import { ContextActions, QuickActions } from './DashboardActions';
import { DashboardTables } from './DashboardTables';
import { DashboardTiles } from './DashboardTiles';
import type { DashboardSummary, Navigate } from './summary';
import { analysisTables, mainTables } from './tables';
import './dashboard.css';

export function DashboardScreen({ navigate }: { navigate?: Navigate }) {
  const { t } = useTranslation();
  const { call, fail } = useSession();
  const [summary, setSummary] = useState<DashboardSummary | null>(null);
  const [failed, setFailed] = useState(false);
  const [reload, setReload] = useState(0);

  useEffect(() => {
    let current = true;
    call<DashboardSummary>('dashboard').then(
      (reply) => {
        if (!current) return;
        setSummary(reply);
        setFailed(false);
      },
      (reason) => {
        if (!current) return;
        setFailed(true);
        fail(reason);
      },
    );
    return () => {
      current = false;
    };
  }, [call, fail, reload]);

  if (!summary)
    return failed ? (
      <div className="dashboard-waiting">
        <Button variant="outline" onClick={() => setReload((value) => value + 1)}>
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
