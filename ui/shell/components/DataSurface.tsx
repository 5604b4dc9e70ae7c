import { Rows3 } from 'lucide-react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { localeFor } from '../formats';
import { LoadError, LoadingRows } from './States';

export interface DataSurfaceProps {
  label: ReactNode;
  count: number;
  loading?: boolean;
  /** A failure message; the body then shows it with a retry button. */
  error?: ReactNode;
  onRetry?: () => void;
  listLayout?: boolean;
  compact: boolean;
  onCompactChange(compact: boolean): void;
  /** The screen's own controls for the table, beside the compact toggle. */
  actions?: ReactNode;
  children: ReactNode;
}

export function DataSurface({ label, count, loading = false, error, onRetry, listLayout = false, compact, onCompactChange, actions, children }: DataSurfaceProps) {
  const { t, i18n } = useTranslation();
  const failed = Boolean(error);
  const value = new Intl.NumberFormat(localeFor(i18n.language)).format(count);
  return (
    <section className={`data-surface${compact ? ' compact' : ''}`}>
      <header className="data-surface-header">
        <h2>{label}</h2>
        <p className="data-surface-count" aria-live="polite">
          {!loading && !failed && t(listLayout ? 'crud.results' : 'ux.results', { count, value })}
        </p>
        {actions}
        <button type="button" className="btn btn-ghost" aria-pressed={compact} onClick={() => onCompactChange(!compact)}>
          <Rows3 aria-hidden="true" size={16} />
          {t('ux.compact')}
        </button>
      </header>
      {loading ? <LoadingRows /> : failed ? <LoadError message={error} onRetry={onRetry} /> : children}
    </section>
  );
}
