import { AlertTriangle, HelpCircle, X } from 'lucide-react';
import { useId, useRef, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { trapTab, useFocusReturn, useRefocusAfterBusy } from '../focus';
import { Button } from './Button';

export interface ConfirmDialogProps {
  open: boolean;
  title: ReactNode;
  message: ReactNode;
  confirmText?: ReactNode;
  cancelText?: ReactNode;
  /** "danger", "warning" or anything else for a neutral look. */
  variant?: string;
  loading?: boolean;
  showConfirm?: boolean;
  onConfirm(): void;
  onCancel(): void;
}

const BUTTONS = 'button';

export function ConfirmDialog(props: ConfirmDialogProps) {
  return props.open ? <OpenConfirmDialog {...props} /> : null;
}

function OpenConfirmDialog({
  title,
  message,
  confirmText,
  cancelText,
  variant = 'danger',
  loading = false,
  showConfirm = true,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  const { t } = useTranslation();
  const panel = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const messageId = useId();
  useFocusReturn(true, panel, BUTTONS);
  // A refused action leaves the dialog open: the keyboard stays in it.
  useRefocusAfterBusy(loading, panel, BUTTONS);
  const tone = variant === 'danger' || variant === 'warning' ? variant : 'neutral';
  const Icon = tone === 'neutral' ? HelpCircle : AlertTriangle;

  return (
    <div className="dialog-backdrop">
      <div
        ref={panel}
        className={`dialog dialog-${tone}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={messageId}
        onKeyDown={(event) => {
          if (event.key === 'Escape') {
            event.preventDefault();
            event.stopPropagation();
            if (!loading) onCancel();
          } else trapTab(event, panel.current, BUTTONS);
        }}
      >
        <div className="dialog-heading">
          <Icon aria-hidden="true" className={`dialog-icon tone-${tone}`} size={22} />
          <h2 id={titleId}>{title}</h2>
        </div>
        <div id={messageId} className="dialog-message">
          {message}
        </div>
        <div className="dialog-actions">
          <Button variant="outline" disabled={loading} onClick={onCancel}>
            {cancelText ?? t('common.cancel')}
          </Button>
          {showConfirm && (
            <Button variant={tone === 'danger' ? 'danger' : 'primary'} className={`confirm-${tone}`} disabled={loading} onClick={onConfirm}>
              {loading ? t('common.loading') : (confirmText ?? t('common.confirm'))}
            </Button>
          )}
        </div>
        {/* Drawn in the corner, placed last so the first enabled button is an action. */}
        <button
          type="button"
          className="icon-button dialog-close"
          aria-label={t('common.close')}
          disabled={loading}
          onClick={onCancel}
        >
          <X aria-hidden="true" size={16} />
        </button>
      </div>
    </div>
  );
}
