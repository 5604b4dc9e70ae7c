// The bar shown over the products list while some are selected: clear, activate,
// deactivate or move them to a category, each after a confirmation.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../shell/components/Button';
import { ConfirmDialog } from '../../shell/components/ConfirmDialog';
import { isActive, type CatalogueRow } from './entities';

export interface BulkChange {
  field: 'active' | 'category_id';
  value: number | string;
}

export interface BulkChangesProps {
  count: number;
  categories: CatalogueRow[];
  busy: boolean;
  onClear(): void;
  /** Runs the confirmed change; `close` is called once it succeeded. */
  onApply(change: BulkChange, close: () => void): void;
}

export function BulkChanges({ count, categories, busy, onClear, onApply }: BulkChangesProps) {
  const { t } = useTranslation();
  const [pending, setPending] = useState<BulkChange | null>(null);
  return (
    <div className="bulk-toolbar" role="group" aria-label={t('bulkChange')}>
      <strong aria-live="polite">{t('polish.selected', { count })}</strong>
      <Button variant="ghost" disabled={busy} onClick={onClear}>
        {t('polish.clearSelection')}
      </Button>
      <Button variant="outline" disabled={busy} onClick={() => setPending({ field: 'active', value: 1 })}>
        {t('activateSelected')}
      </Button>
      <Button variant="outline" disabled={busy} onClick={() => setPending({ field: 'active', value: 0 })}>
        {t('deactivateSelected')}
      </Button>
      <select
        aria-label={t('assignCategory')}
        value=""
        disabled={busy}
        onChange={(event) => event.target.value !== '' && setPending({ field: 'category_id', value: event.target.value })}
      >
        <option value="">{t('assignCategory')}</option>
        {categories.filter(isActive).map((category) => (
          <option key={String(category.id)} value={String(category.id)} dir="auto">
            {String(category.name ?? '')}
          </option>
        ))}
      </select>
      <ConfirmDialog
        open={pending !== null}
        title={t('bulkChange')}
        message={t('bulkConfirm', { count })}
        loading={busy}
        onConfirm={() => pending && onApply(pending, () => setPending(null))}
        onCancel={() => setPending(null)}
      />
    </div>
  );
}
