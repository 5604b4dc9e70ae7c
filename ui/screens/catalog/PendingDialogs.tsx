// The confirmations a row action may open: archive, product deletion and the
// notice shown instead of an error when a product has stock history.
import { useTranslation } from 'react-i18next';
import { ConfirmDialog } from '../../shell/components/ConfirmDialog';
import { isActive, type CatalogueRow } from './entities';

export type Pending = { kind: 'archive' | 'delete' | 'history'; row: CatalogueRow } | null;

export interface PendingDialogsProps {
  pending: Pending;
  busy: boolean;
  onPendingChange(pending: Pending): void;
  onArchive(row: CatalogueRow): void;
  onDelete(row: CatalogueRow): void;
}

export function PendingDialogs({ pending, busy, onPendingChange, onArchive, onDelete }: PendingDialogsProps) {
  const { t } = useTranslation();
  const row = pending?.row ?? {};
  const cancel = () => onPendingChange(null);
  return (
    <>
      <ConfirmDialog
        open={pending?.kind === 'archive'}
        variant="primary"
        title={t('archive')}
        message={t('archiveConfirm')}
        loading={busy}
        onConfirm={() => onArchive(row)}
        onCancel={cancel}
      />
      <ConfirmDialog
        open={pending?.kind === 'delete'}
        variant="danger"
        title={t('uxfinal.deleteTitle')}
        message={t('uxfinal.deleteMessage', { name: String(row.name ?? '') })}
        confirmText={t('uxfinal.delete')}
        loading={busy}
        onConfirm={() => onDelete(row)}
        onCancel={cancel}
      />
      <ConfirmDialog
        open={pending?.kind === 'history'}
        variant="warning"
        title={t('uxfinal.historyTitle')}
        message={t('uxfinal.historyMessage')}
        cancelText={t('common.close')}
        confirmText={t('uxfinal.deactivateProduct')}
        showConfirm={isActive(row)}
        onConfirm={() => onPendingChange({ kind: 'archive', row })}
        onCancel={cancel}
      />
    </>
  );
}
