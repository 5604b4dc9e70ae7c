import { AlertCircle } from 'lucide-react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from './Button';

export function LoadingRows() {
  const { t } = useTranslation();
  return (
    <div className="loading-rows" role="status" aria-busy="true" aria-label={t('common.loading')}>
      {[0, 1, 2, 3, 4].map((row) => (
        <div key={row} className="loading-row" />
      ))}
    </div>
  );
}

export function LoadError({ message, onRetry }: { message: ReactNode; onRetry?: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="load-error" role="alert">
      <AlertCircle aria-hidden="true" size={20} />
      <p>{message}</p>
      {onRetry && (
        <Button variant="outline" onClick={onRetry}>
          {t('ux.retry')}
        </Button>
      )}
    </div>
  );
}

export function Metric({ label, value, help }: { label: ReactNode; value: ReactNode; help?: ReactNode }) {
  return (
    <div className="metric">
      <span className="metric-label">{label}</span>
      {/* Isolated, so an amount keeps its order (figure, then currency) inside Arabic text. */}
      <strong className="metric-value">
        <bdi>{value}</bdi>
      </strong>
      {help && <span className="metric-help">{help}</span>}
    </div>
  );
}

export interface SelectionCheckboxProps {
  label: string;
  checked: boolean;
  indeterminate?: boolean;
  disabled?: boolean;
  onChange(checked: boolean): void;
}

export function SelectionCheckbox({ label, checked, indeterminate = false, disabled = false, onChange }: SelectionCheckboxProps) {
  return (
    <input
      type="checkbox"
      className="selection-checkbox"
      aria-label={label}
      checked={checked}
      disabled={disabled}
      ref={(element) => {
        if (element) element.indeterminate = indeterminate;
      }}
      onChange={(event) => onChange(event.target.checked)}
    />
  );
}
