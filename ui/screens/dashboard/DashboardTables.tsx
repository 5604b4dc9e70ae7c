import { useTranslation } from 'react-i18next';
import { Button } from '../../shell/components/Button';
import { DataTable } from '../../shell/components/DataTable';
import { pageAllowed } from '../../shell/navigation';
import { useSession } from '../../shell/SessionContext';
import type { DashboardTable } from './tables';
import type { DashboardSummary, Navigate } from './summary';

export function DashboardTables({ tables, summary, navigate }: { tables: DashboardTable[]; summary: DashboardSummary; navigate?: Navigate }) {
  const { t, i18n } = useTranslation();
  const { can } = useSession();
  const arrow = i18n.language === 'ar' ? '←' : '→';
  return (
    <div className="dashboard-tables">
      {tables.map((table) => (
        <div key={table.labelKey} className="dashboard-table">
          <DataTable
            rows={table.rowsOf(summary) ?? []}
            columns={table.columns}
            columnKinds={table.columnKinds}
            label={t(table.labelKey)}
            emptyKey={table.emptyKey}
          />
          {table.link && navigate && pageAllowed(table.link.page, can) && (
            <Button variant="ghost" className="dashboard-link" onClick={() => navigate(table.link!.page)}>
              {`${t(table.link.labelKey)} ${arrow}`}
            </Button>
          )}
        </div>
      ))}
    </div>
  );
}
