import { useTranslation } from 'react-i18next';
import { useSession } from '../../shell/SessionContext';
import { Button } from '../../shell/components/Button';
import { pageAllowed, pageIcons, type PageId } from '../../shell/navigation';
import type { DashboardSummary, Navigate } from './summary';

const quickActions: { page: PageId; permission: string; labelKey: string }[] = [
  { page: 'entry', permission: 'stock.entry', labelKey: 'quick.entry' },
  { page: 'exit', permission: 'stock.exit', labelKey: 'quick.exit' },
  { page: 'transfer', permission: 'stock.transfer', labelKey: 'quick.transfer' },
  { page: 'inventory', permission: 'stock.inventory', labelKey: 'quick.inventory' },
];

export function QuickActions({ navigate }: { navigate?: Navigate }) {
  const { t } = useTranslation();
  const { can } = useSession();
  const held = quickActions.filter((action) => can(action.permission));
  if (!navigate || held.length === 0) return null;
  return (
    <section className="dashboard-quick" aria-labelledby="dashboard-quick-title">
      <h2 id="dashboard-quick-title">{t('quick.title')}</h2>
      <div className="dashboard-quick-buttons">
        {held.map(({ page, labelKey }) => {
          const Icon = pageIcons[page];
          return (
            <Button
              key={page}
              variant="secondary"
              icon={<Icon aria-hidden="true" size={16} />}
              onClick={() => navigate(page, { create: true })}
            >
              {t(labelKey)}
            </Button>
          );
        })}
      </div>
    </section>
  );
}

export function ContextActions({ summary, navigate }: { summary: DashboardSummary; navigate?: Navigate }) {
  const { t } = useTranslation();
  const { can } = useSession();
  if (!navigate || !pageAllowed('alerts', can) || (summary.outOfStock <= 0 && summary.alerts <= 0)) return null;
  return (
    <div className="dashboard-context">
      {summary.outOfStock > 0 && (
        <Button variant="ghost" onClick={() => navigate('alerts', { alert: 'out' })}>
          {`${t('uxfinal.outAction')} · ${summary.outOfStock}`}
        </Button>
      )}
      {summary.alerts > 0 && (
        <Button variant="ghost" onClick={() => navigate('alerts', { alert: 'low' })}>
          {`${t('uxfinal.lowAction')} · ${summary.alerts}`}
        </Button>
      )}
    </div>
  );
}
