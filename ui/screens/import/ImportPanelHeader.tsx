import { X } from 'lucide-react';
import { forwardRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../shell/components/Button';
import { DiscardChangesDialog } from '../../shell/components/useLeaveGuard';

export interface ImportPanelHeaderProps {
  onClose?: () => void;
  busy: boolean;
  /** Closing would lose a file, a preview or a choice: ask first. */
  dirty: boolean;
}

/** The panel's heading and its close button; the ref reaches that button. */
export const ImportPanelHeader = forwardRef<HTMLButtonElement, ImportPanelHeaderProps>(function ImportPanelHeader(
  { onClose, busy, dirty },
  closeButton,
) {
  const { t } = useTranslation();
  const [asking, setAsking] = useState(false);
  return (
    <header className="import-panel-header">
      <h2>{t('crud.import')}</h2>
      {onClose && (
        <Button
          ref={closeButton}
          variant="outline"
          disabled={busy}
          icon={<X aria-hidden="true" size={16} />}
          onClick={() => (dirty ? setAsking(true) : onClose())}
        >
          {t('common.close')}
        </Button>
      )}
      <DiscardChangesDialog
        open={asking}
        messageKey="analysis.importLeave"
        onConfirm={() => {
          setAsking(false);
          onClose?.();
        }}
        onCancel={() => setAsking(false)}
      />
    </header>
  );
});
