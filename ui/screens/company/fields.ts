/** The profile's fields in the order shown; a section title stands before some of them. */
export interface CompanyField {
  key: string;
  labelKey?: string;
  sectionKey?: string;
  /** Identifiers and addresses read left to right in either language. */
  leftToRight?: boolean;
  type?: 'email';
}

export const companyFields: CompanyField[] = [
  { key: 'company', sectionKey: 'rework.identity' },
  { key: 'trade_name', labelKey: 'final.trade_name' },
  { key: 'ice', sectionKey: 'rework.legal', leftToRight: true },
  { key: 'address', sectionKey: 'rework.contacts' },
  { key: 'city', labelKey: 'final.city' },
  { key: 'phone', leftToRight: true },
  { key: 'email', leftToRight: true, type: 'email' },
  { key: 'document_note', sectionKey: 'rework.documents', labelKey: 'final.document_note' },
];

export type CompanyForm = Record<string, string>;

export const emptyCompanyForm = (): CompanyForm => ({ company: '', ice: '', address: '', phone: '', email: '' });

/** Every stored setting joins the form, so a save sends the others back unchanged. */
export function mergeSettings(form: CompanyForm, rows: { key: string; value: unknown }[]): CompanyForm {
  const merged = { ...form };
  for (const row of rows) merged[row.key] = row.value === null || row.value === undefined ? '' : String(row.value);
  return merged;
}
