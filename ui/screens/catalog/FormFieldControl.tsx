// One field of the catalogue form, chosen by what the field holds.
import { useTranslation } from 'react-i18next';
import { FormField } from '../../shell/components/FormField';
import { chosenDirection } from '../../shell/components/textDirection';
import {
  isActive,
  isRequired,
  leftToRightFields,
  longTextFields,
  referenceFields,
  scaleOf,
  type CatalogueRow,
} from './entities';
import type { References } from './useCatalogueData';

export interface FieldControlProps {
  field: string;
  value: unknown;
  isNew: boolean;
  references: References;
  onChange(value: unknown): void;
}

/** The active records of a reference list, plus the record's current one even when archived. */
export function referenceChoices(rows: CatalogueRow[], current: unknown): CatalogueRow[] {
  return rows.filter((row) => isActive(row) || (current !== null && current !== undefined && row.id === current));
}

const textOf = (value: unknown) => (value === null || value === undefined ? '' : String(value));

export function FieldControl({ field, value, isNew, references, onChange }: FieldControlProps) {
  const { t } = useTranslation();
  const required = isRequired(field, isNew);
  const common = { name: field, required };

  if (field === 'active') {
    return (
      <FormField label={t('active')}>
        <select {...common} value={Number(value) === 0 ? '0' : '1'} onChange={(event) => onChange(Number(event.target.value))}>
          <option value="1">{t('active')}</option>
          <option value="0">{t('inactive')}</option>
        </select>
      </FormField>
    );
  }

  const referenced = referenceFields[field];
  if (referenced) {
    return (
      <FormField label={t(field)} required={required}>
        <select
          {...common}
          dir={chosenDirection(references[referenced] ?? [], value)}
          value={textOf(value)}
          onChange={(event) => onChange(event.target.value === '' ? null : event.target.value)}
        >
          <option value="">{t('select')}</option>
          {referenceChoices(references[referenced] ?? [], value).map((row) => (
            <option key={String(row.id)} value={String(row.id)} dir="auto">
              {textOf(row.name)}
            </option>
          ))}
        </select>
      </FormField>
    );
  }

  const scaled = scaleOf(field) !== null;
  const password = field === 'password';
  return (
    <FormField label={t(field)} required={required} help={password && !isNew ? t('final.passwordHint') : undefined}>
      <input
        {...common}
        type={password ? 'password' : field === 'email' ? 'email' : 'text'}
        value={textOf(value)}
        maxLength={longTextFields.includes(field) ? 2000 : 200}
        minLength={password && isNew ? 10 : undefined}
        autoComplete={password ? 'new-password' : 'off'}
        dir={leftToRightFields.includes(field) ? 'ltr' : undefined}
        inputMode={scaled ? 'decimal' : undefined}
        onChange={(event) => onChange(event.target.value)}
      />
    </FormField>
  );
}
