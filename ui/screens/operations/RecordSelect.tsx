import type { SelectHTMLAttributes } from 'react';
import { useTranslation } from 'react-i18next';
import { chosenDirection } from '../../shell/components/textDirection';
import type { NamedRow } from './model';

type SelectProps = Omit<SelectHTMLAttributes<HTMLSelectElement>, 'value' | 'onChange' | 'children'>;

interface RecordSelectProps extends SelectProps {
  value: string;
  rows: NamedRow[];
  onChange(value: string): void;
}

/**
 * A choice among the active records, after an empty "select" choice. Other
 * select attributes (the id, description and required flag that `FormField`
 * hands its control) reach the select itself.
 */
export function RecordSelect({ value, rows, onChange, ...select }: RecordSelectProps) {
  const { t } = useTranslation();
  return (
    <select {...select} dir={chosenDirection(rows, value)} value={value} onChange={(event) => onChange(event.target.value)}>
      <option value="">{t('select')}</option>
      {rows
        .filter((row) => row.active === 1)
        .map((row) => (
          <option key={row.id} value={row.id} dir="auto">
            {row.name}
          </option>
        ))}
    </select>
  );
}
