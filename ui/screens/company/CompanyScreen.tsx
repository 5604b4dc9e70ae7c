import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSession } from '../../shell/SessionContext';
import { Button } from '../../shell/components/Button';
import { FormField } from '../../shell/components/FormField';
import { LetterheadPreview } from './LetterheadPreview';
import { LogoField } from './LogoField';
import { companyFields, emptyCompanyForm, mergeSettings, type CompanyForm } from './fields';
import { readLogoFile } from './readLogoFile';
import { useOperationLoad } from '../useOperationLoad';
import './company.css';

const MAX_TEXT = 2000;

export function CompanyScreen() {
  const { t } = useTranslation();
  const { call, fail, done } = useSession();
  const [form, setForm] = useState<CompanyForm>(emptyCompanyForm);
  const [busy, setBusy] = useState(false);
  const { reply: settings, failed: loadFailed, retry } = useOperationLoad<{ key: string; value: unknown }[]>('company.get');
  const loaded = settings !== null;

  useEffect(() => {
    if (settings) setForm((previous) => mergeSettings(previous, Array.isArray(settings) ? settings : []));
  }, [settings]);

  const setValue = (key: string, value: string) => setForm((previous) => ({ ...previous, [key]: value }));

  const pickLogo = (file: File) => {
    setBusy(true);
    readLogoFile(file)
      .then((url) => setValue('logo', url), fail)
      .finally(() => setBusy(false));
  };

  const save = () => {
    if (!loaded || busy) return;
    setBusy(true);
    call('company.save', form)
      .then(() => done(), fail)
      .finally(() => setBusy(false));
  };

  return (
    <div className="company-screen">
      <form
        className="company-form"
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        <h2>{t('polish.company')}</h2>
        {loadFailed && (
          <Button variant="outline" onClick={retry}>
            {t('ux.retry')}
          </Button>
        )}
        <p className="form-help">{t('polish.companyHint')}</p>
        <LogoField logo={form.logo} disabled={busy || !loaded} onPick={pickLogo} onRemove={() => setValue('logo', '')} />
        {companyFields.map((field) => (
          <div key={field.key} className="company-field">
            {field.sectionKey && <h3 className="company-section">{t(field.sectionKey)}</h3>}
            <FormField label={t(field.labelKey ?? field.key)}>
              <input
                type={field.type ?? 'text'}
                dir={field.leftToRight ? 'ltr' : undefined}
                maxLength={MAX_TEXT}
                value={form[field.key] ?? ''}
                onChange={(event) => setValue(field.key, event.target.value)}
              />
            </FormField>
          </div>
        ))}
        <div className="company-actions">
          <Button submit busy={busy} disabled={!loaded}>
            {t('save')}
          </Button>
        </div>
      </form>
      <LetterheadPreview form={form} />
    </div>
  );
}
