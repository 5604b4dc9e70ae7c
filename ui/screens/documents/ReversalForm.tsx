import { useTranslation } from 'react-i18next';
import { Button } from '../../shell/components/Button';
import { ConfirmDialog } from '../../shell/components/ConfirmDialog';
import { FormField } from '../../shell/components/FormField';

export interface ReversalFormProps {
  reason: string;
  onReasonChange(reason: string): void;
  confirming: boolean;
  onReview(): void;
  busy: boolean;
  onConfirm(): void;
  onCancelConfirm(): void;
  onCancel(): void;
}

export function ReversalForm({ reason, onReasonChange, confirming, onReview, busy, onConfirm, onCancelConfirm, onCancel }: ReversalFormProps) {
  const { t } = useTranslation();
  return (
    <div className="reversal-form">
      <FormField label={t('reason')}>
        <input value={reason} maxLength={2000} onChange={(event) => onReasonChange(event.target.value)} />
      </FormField>
      <div className="reversal-actions">
        <Button variant="danger" disabled={reason.trim() === '' || busy} onClick={onReview}>
          {t('reviewReverse')}
        </Button>
        <Button variant="outline" disabled={busy} onClick={onCancel}>
          {t('common.cancel')}
        </Button>
      </div>
      <ConfirmDialog
        open={confirming}
        title={t('reverse')}
        message={t('reverseConfirm')}
        loading={busy}
        onConfirm={onConfirm}
        onCancel={onCancelConfirm}
      />
    </div>
  );
}
