import { useTranslation } from 'react-i18next';
import { DateField } from '../../shell/components/DateField';
import { FormField } from '../../shell/components/FormField';
import { RecordSelect } from './RecordSelect';
import {
  MAX_ADJUSTMENT_REASON,
  reasonsByKind,
  showsClient,
  showsSupplier,
  type OperationHeader,
  type OperationKind,
} from './model';
import type { RecordLists } from './useRecordLists';

interface Props {
  kind: OperationKind;
  header: OperationHeader;
  lists: RecordLists;
  onChange(change: Partial<OperationHeader>): void;
}

export function OperationHeaderFields({ kind, header, lists, onChange }: Props) {
  const { t } = useTranslation();
  const reasons = reasonsByKind[kind];
  return (
    <div className="operation-grid">
      <FormField label={t('date')} required>
        <DateField name="date" required value={header.date} onChange={(date) => onChange({ date })} />
      </FormField>
      <FormField label={t(kind === 'transfer' ? 'polish.source' : 'warehouse_id')} required>
        <RecordSelect name="warehouse_id" value={header.warehouse_id} rows={lists.warehouses} onChange={(warehouse_id) => onChange({ warehouse_id })} />
      </FormField>
      {kind === 'transfer' && (
        // Required, as the source is: a transfer is sent only between two warehouses (the source is not offered here).
        <FormField label={t('polish.destination')} required>
          <RecordSelect
            name="destination_id"
            value={header.destination_id}
            rows={lists.warehouses.filter((row) => row.id !== header.warehouse_id)}
            onChange={(destination_id) => onChange({ destination_id })}
          />
        </FormField>
      )}
      <FormField label={t('reason')} required={kind !== 'adjustment'}>
        {kind === 'adjustment' ? (
          <input name="reason" maxLength={MAX_ADJUSTMENT_REASON} value={header.reason} onChange={(event) => onChange({ reason: event.target.value })} />
        ) : (
          <select name="reason" value={header.reason} onChange={(event) => onChange({ reason: event.target.value })}>
            {reasons.map((reason) => (
              <option key={reason} value={reason}>
                {t(reason)}
              </option>
            ))}
          </select>
        )}
      </FormField>
      {showsSupplier(kind, header.reason) && (
        <FormField label={t('supplier_id')}>
          <RecordSelect name="supplier_id" value={header.supplier_id} rows={lists.suppliers} onChange={(supplier_id) => onChange({ supplier_id })} />
        </FormField>
      )}
      {showsClient(kind, header.reason) && (
        <FormField label={t('client_id')}>
          <RecordSelect name="client_id" value={header.client_id} rows={lists.clients} onChange={(client_id) => onChange({ client_id })} />
        </FormField>
      )}
      <FormField label={t('external_reference')}>
        <input name="reference" value={header.reference} onChange={(event) => onChange({ reference: event.target.value })} />
      </FormField>
      <FormField label={t('notes')} className="form-wide">
        <textarea name="notes" rows={2} value={header.notes} onChange={(event) => onChange({ notes: event.target.value })} />
      </FormField>
    </div>
  );
}
