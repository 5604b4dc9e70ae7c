import { useTranslation } from 'react-i18next';

export function InventoryProgress({ counted, total, locked }: { counted: number; total: number; locked: boolean }) {
  const { t } = useTranslation();
  const percent = total === 0 ? 0 : Math.round((counted / total) * 100);
  return (
    <div className="inventory-progress">
      <p>
        {t('polish.countProgress', { count: counted, total })} · {percent}%
      </p>
      <progress value={counted} max={Math.max(1, total)} aria-label={t('polish.progress')} />
      {locked && <p className="form-help">{t('polish.locked')}</p>}
    </div>
  );
}
