import { Plus } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorText } from '../../i18n';
import { Button } from '../../shell/components/Button';
import { DataTable } from '../../shell/components/DataTable';
import type { Row } from '../../shell/components/cells';
import { rejectionCode } from '../../shell/session';
import { useSession } from '../../shell/SessionContext';
import type { OperationKind } from './model';

interface Props {
  kind: OperationKind;
  revision: number;
  onCreate?: () => void;
}

const PAGE = 100;

/**
 * The documents of one kind, newest first, with the create action. A compact list
 * until the full documents view (opening, printing, reversal) takes its place.
 */
export function KindDocumentList({ kind, revision, onCreate }: Props) {
  const { t } = useTranslation();
  const { call } = useSession();
  const [rows, setRows] = useState<Row[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [retry, setRetry] = useState(0);

  useEffect(() => {
    let current = true;
    setLoading(true);
    void (async () => {
      const kept: Row[] = [];
      try {
        for (let offset = 0; current; offset += PAGE) {
          const page = await call<Row[]>('commercial.documents', { search: '', offset, limit: PAGE });
          kept.push(...page.filter((row) => row.kind === kind));
          if (page.length < PAGE) break;
        }
        if (current) {
          setRows(kept);
          setError(null);
        }
      } catch (reason) {
        if (current) setError(errorText(rejectionCode(reason), t));
      } finally {
        if (current) setLoading(false);
      }
    })();
    return () => {
      current = false;
    };
  }, [call, kind, revision, retry, t]);

  return (
    <section className="operation-list">
      <header className="operation-list-header">
        <h2>{t(`workflow.${kind}.list`)}</h2>
        {onCreate && (
          <Button icon={<Plus aria-hidden="true" size={16} />} onClick={onCreate}>
            {t(`workflow.${kind}.new`)}
          </Button>
        )}
      </header>
      <DataTable
        rows={rows}
        columns={['reference', 'date', 'warehouse', 'reason', 'status']}
        label={t('documents')}
        emptyKey="polish.emptyDocuments"
        loading={loading}
        error={error ?? undefined}
        onRetry={() => setRetry((count) => count + 1)}
        renderCell={(row, column) => (column === 'reason' ? t(String(row.reason ?? ''), { defaultValue: String(row.reason ?? '—') }) : undefined)}
      />
    </section>
  );
}
