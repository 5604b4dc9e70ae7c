import { useTranslation } from 'react-i18next';
import type { MasterImportRow, MasterImportSummary } from './model';

type Counts = Pick<MasterImportSummary, 'total' | 'valid' | 'existing' | 'created' | 'updated' | 'skipped' | 'rejected'>;

const figures: (keyof Counts)[] = ['total', 'valid', 'existing', 'created', 'updated', 'skipped', 'rejected'];

/** Before the import the figures come from the review's rows; after it, from the reply. */
function countsOf(rows: MasterImportRow[], result: MasterImportSummary | null): Counts {
  if (result) return result;
  const actions = (action: string) => rows.filter((row) => row.action === action).length;
  return {
    total: rows.length,
    valid: rows.length - actions('reject'),
    existing: rows.filter((row) => row.existing).length,
    created: actions('create'),
    updated: actions('update'),
    skipped: actions('skip'),
    rejected: actions('reject'),
  };
}

export function MasterCounts({ rows, result }: { rows: MasterImportRow[]; result: MasterImportSummary | null }) {
  const { t } = useTranslation();
  const counts = countsOf(rows, result);
  return (
    <dl className="import-counts">
      {figures.map((figure) => (
        <div key={figure} className="metric">
          <dt className="metric-label">{t(`master.${figure}`)}</dt>
          <dd className="metric-value">{counts[figure]}</dd>
        </div>
      ))}
    </dl>
  );
}
