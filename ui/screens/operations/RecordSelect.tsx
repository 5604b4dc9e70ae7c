import { useTranslation } from 'react-i18next';
import type { NamedRow } from './model';

/** A choice among the active records, after an empty "select" choice. */
export function RecordSelect({ name, value, rows, onChange }: { name: string; value: string; rows: NamedRow[]; onChange(value: string): void }) {
  const { t } = useTranslation();
  return (
    <select name={name} value={value} onChange={(event) => onChange(event.target.value)}>
      <option value="">{t('select')}</option>
      {rows
        .filter((row) => row.active === 1)
        .map((row) => (
          <option key={row.id} value={row.id}>
            {row.name}
          </option>
        ))}
    </select>
  );
}
