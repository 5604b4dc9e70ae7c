import { Fragment, useEffect, useRef, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { BackButton, Button } from '../../shell/components/Button';
import { entityFormFields, formBackKeys, type CatalogueEntity } from './entities';
import { FieldControl } from './FormFieldControl';
import { PermissionPicker } from './PermissionPicker';
import type { OpenRecord } from './recordForm';
import type { References } from './useCatalogueData';

/** The product form is split in sections; each title comes before its first field. */
const productSections: Record<string, string> = {
  sku: 'rework.identity',
  purchase_price: 'rework.prices',
  minimum_stock: 'stockGroup',
  notes: 'rework.other',
};

export interface CatalogueFormProps {
  entity: CatalogueEntity;
  record: OpenRecord;
  references: References;
  busy: boolean;
  onChange(record: OpenRecord): void;
  onSubmit(): void;
  onCancel(): void;
}

export function CatalogueForm({ entity, record, references, busy, onChange, onSubmit, onCancel }: CatalogueFormProps) {
  const { t } = useTranslation();
  const modeKey = record.isNew ? 'new' : 'workflow.edit';
  const backKey = formBackKeys[entity];
  const form = useRef<HTMLFormElement>(null);
  // The form may open far above the row that opened it: bring the user to its first field.
  useEffect(() => {
    form.current?.querySelector<HTMLElement>('input, select')?.focus();
  }, []);

  const field = (name: string): ReactNode => {
    if (name === 'permissions')
      return <PermissionPicker selected={record.permissions} onChange={(permissions) => onChange({ ...record, permissions })} />;
    return (
      <FieldControl
        field={name}
        value={record.values[name]}
        isNew={record.isNew}
        references={references}
        onChange={(value) => onChange({ ...record, values: { ...record.values, [name]: value } })}
      />
    );
  };

  return (
    <section className="catalogue-form-panel" aria-labelledby="catalogue-form-title">
      {entity === 'products' && (
        <p className="trail">
          {[t('catalogue'), t('products'), t(modeKey)].join(' / ')}
        </p>
      )}
      <div className="catalogue-form-heading">
        {backKey && (
          <BackButton disabled={busy} onClick={onCancel}>
            {t(backKey)}
          </BackButton>
        )}
        <h2 id="catalogue-form-title">{`${t(entity)} · ${t(modeKey)}`}</h2>
      </div>
      <form
        ref={form}
        className="catalogue-form"
        onSubmit={(event) => {
          event.preventDefault();
          if (!busy) onSubmit();
        }}
      >
        <div className="catalogue-form-grid">
          {entityFormFields[entity].map((name) => (
            <Fragment key={name}>
              {entity === 'products' && productSections[name] && <h3 className="form-section-title">{t(productSections[name])}</h3>}
              <div className={name === 'permissions' ? 'form-wide' : undefined}>{field(name)}</div>
            </Fragment>
          ))}
        </div>
        <div className="form-actions">
          <Button variant="outline" disabled={busy} onClick={onCancel}>
            {t('common.cancel')}
          </Button>
          <Button submit busy={busy}>
            {t('save')}
          </Button>
        </div>
      </form>
    </section>
  );
}
