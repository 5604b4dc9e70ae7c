import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { DataTable } from '../../shell/components/DataTable';
import { useSession } from '../../shell/SessionContext';
import { auditActionLabel } from './auditActionLabel';

interface AuditRow extends Record<string, unknown> {
  id: string;
  action: string;
  created_at: string;
}

const columns = ['created_at', 'action'];

/** The newest audit entries as the back end answers them, newest first. */
export function AuditScreen() {
  const { t } = useTranslation();
  const { call, fail } = useSession();
  const [rows, setRows] = useState<AuditRow[]>([]);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let live = true;
    call<AuditRow[]>('audit.list')
      .then((reply) => live && setRows(Array.isArray(reply) ? reply : []))
      .catch((reason: unknown) => live && fail(reason))
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [call, fail]);

  return (
    <DataTable
      rows={rows}
      columns={columns}
      label={t('audit')}
      loading={loading}
      renderCell={(row, column) => (column === 'action' ? auditActionLabel(String(row.action), t) : undefined)}
    />
  );
}
