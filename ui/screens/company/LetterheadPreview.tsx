import { useTranslation } from 'react-i18next';
import type { CompanyForm } from './fields';

const joined = (parts: (string | undefined)[]) => parts.filter(Boolean).join(' · ');

export function LetterheadPreview({ form }: { form: CompanyForm }) {
  const { t } = useTranslation();
  const place = [form.address, form.city].filter(Boolean).join(', ');
  const contacts = joined([form.phone, form.email]);
  return (
    <aside className="letterhead" aria-labelledby="letterhead-title">
      <h2 id="letterhead-title" className="letterhead-title">
        {`${t('rework.headerPreview')} · ${t('rework.previewUnsaved')}`}
      </h2>
      <div className="letterhead-page">
        {form.logo && <img className="letterhead-logo" src={form.logo} alt="" />}
        <h3>{form.company || t('company')}</h3>
        {form.trade_name && <p>{form.trade_name}</p>}
        {form.ice && (
          <p>
            ICE : <bdi dir="ltr">{form.ice}</bdi>
          </p>
        )}
        {place && <p>{place}</p>}
        {contacts && (
          <p>
            <bdi dir="ltr">{contacts}</bdi>
          </p>
        )}
      </div>
    </aside>
  );
}
