import type { TFunction } from 'i18next';

/** Company settings that the page's letterhead shows itself (or that are not meant for print). */
const letterheadKeys = new Set(['company', 'trade_name', 'ice', 'address', 'city', 'phone', 'email', 'document_note', 'logo']);

const textOf = (value: unknown) => (value === null || value === undefined ? '' : String(value));

/** One "Key: value" detail line per other company setting that has a value (the currency, the time zone...). */
export function companyDetails(company: { key: string; value: unknown }[] | undefined, t: TFunction): string[] {
  return (company ?? [])
    .filter(({ key, value }) => !letterheadKeys.has(key) && textOf(value) !== '')
    .map(({ key, value }) => `${t(key, { defaultValue: key })}: ${textOf(value)}`);
}
