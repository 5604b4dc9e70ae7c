import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { BackButton, Button } from '../../shell/components/Button';
import { DateField } from '../../shell/components/DateField';
import { FormField } from '../../shell/components/FormField';
import { chosenDirection } from '../../shell/components/textDirection';
import { todayDate } from '../../shell/formats';
import { preferredWarehouseId } from '../preferences/preferences';
import type { NamedRow } from '../operations/model';
import { RecordSelect } from '../operations/RecordSelect';

export interface InventoryFields {
  reference: string;
  category_id: string;
  warehouse_id: string;
  date: string;
  notes: string;
}

interface Props {
  categories: NamedRow[];
  warehouses: NamedRow[];
  busy: boolean;
  onCancel(): void;
  onSubmit(fields: InventoryFields): void;
}

export function InventoryCreateForm({ categories, warehouses, busy, onCancel, onSubmit }: Props) {
  const { t } = useTranslation();
  const [fields, setFields] = useState<InventoryFields>(() => ({
    reference: '',
    category_id: '',
    warehouse_id: preferredWarehouseId(),
    date: todayDate(),
    notes: '',
  }));
  const change = (update: Partial<InventoryFields>) => setFields((previous) => ({ ...previous, ...update }));
  const form = useRef<HTMLFormElement>(null);

  // The keyboard starts at the first field rather than on the page.
  useEffect(() => {
    form.current?.querySelector<HTMLElement>('.operation-grid select')?.focus();
  }, []);

  return (
    <form
      ref={form}
      className="stock-panel"
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        if (event.currentTarget.reportValidity()) onSubmit(fields);
      }}
    >
      <div className="operation-form-heading">
        <BackButton disabled={busy} onClick={onCancel}>
          {t('workflow.inventory.back')}
        </BackButton>
        <h2>{t('newInventory')}</h2>
      </div>
      <p className="form-help">{t('autoReference')}</p>
      <div className="operation-grid">
        <FormField label={t('category_id')}>
          <select
            name="category_id"
            dir={chosenDirection(categories, fields.category_id)}
            value={fields.category_id}
            onChange={(event) => change({ category_id: event.target.value })}
          >
            <option value="">{t('all')}</option>
            {categories.map((row) => (
              <option key={row.id} value={row.id} dir="auto">
                {row.name}
              </option>
            ))}
          </select>
        </FormField>
        <FormField label={t('reference')}>
          <input name="reference" disabled maxLength={80} placeholder={t('autoReference')} value={fields.reference} onChange={(event) => change({ reference: event.target.value })} />
        </FormField>
        <FormField label={t('warehouse_id')} required>
          <RecordSelect name="warehouse_id" value={fields.warehouse_id} rows={warehouses} onChange={(warehouse_id) => change({ warehouse_id })} />
        </FormField>
        <FormField label={t('date')} required>
          <DateField name="date" required value={fields.date} onChange={(date) => change({ date })} />
        </FormField>
        <FormField label={t('notes')} className="form-wide">
          <textarea name="notes" rows={2} maxLength={2000} value={fields.notes} onChange={(event) => change({ notes: event.target.value })} />
        </FormField>
      </div>
      <div className="form-actions">
        <Button variant="outline" disabled={busy} onClick={onCancel}>
          {t('common.cancel')}
        </Button>
        <Button submit busy={busy}>
          {t('newInventory')}
        </Button>
      </div>
    </form>
  );
}
