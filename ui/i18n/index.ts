/**
 * Interface texts: the French ("fr", default) and Arabic ("ar") tables and the
 * i18next set-up shared by every screen.
 *
 * Exports
 * - `initI18n(language?)`: initialises the shared i18next instance (with
 *   react-i18next, synchronously) and returns it; without an argument the
 *   language is `storedLanguage()`. Call it once before the first render; a
 *   later call only changes the language. Afterwards `useTranslation()` of
 *   react-i18next works in every component.
 * - `i18n`: that instance (`i18n.changeLanguage("ar")`, `i18n.language`).
 * - `storedLanguage()`: "ar" when local storage "depotone.language"
 *   (`languageStorageKey`) holds "ar", else "fr".
 * - `errorKey(code)`: the key whose text describes a failure: "error." + code,
 *   "recovery.minimum" for the password-length sentence that the back end
 *   answers as it stands, "common.errorOccurred" for anything without a text.
 * - `errorText(code, t?)`: the translated text of `errorKey(code)`; `t`
 *   defaults to the shared instance's current language.
 * - `fr`, `ar`, `translationTables`, `Language`: the tables themselves.
 * - `listPageEntities`: products, categories, units, warehouses, suppliers,
 *   clients (the entities that have "crud.<entity>.*" texts).
 * - `labelSeparator(language)`: what joins a label to its value, as the
 *   tables write it: " : " in French, ": " in Arabic.
 *
 * Keys hold points as part of their name (no key or namespace separators).
 * Counted texts: "crud.results" takes `count` (chooses the plural form) and
 * `value` (the count already formatted for the language). "importReview"
 * takes `count`; "importSummary" takes the largest of its four counts as
 * `count`, "master.result" its `total`: French then reads the singular form
 * (texts/singulars.ts) when that is 0 or 1.
 * "uxfinal.rowActions" is followed by a blank and the row's name.
 * Placeholders, by key: uxfinal.deleteMessage {{name}}, bulkConfirm
 * {{count}}, polish.selected {{count}}, polish.lineCount {{count}}, polish.confirmDetails {{count}} {{warehouse}},
 * polish.countProgress {{count}} {{total}}, final.inventoryReview {{counted}}
 * {{missing}} {{positive}} {{negative}}, totalRows {{count}}, ux.results
 * {{value}}, importReview {{count}}, importSummary {{created}} {{updated}}
 * {{skipped}} {{rejected}}, master.import {{entity}}, master.result
 * {{created}} {{updated}} {{skipped}} {{rejected}} {{total}},
 * master.rowError {{row}} {{message}}, documentNote.reversal {{reference}}.
 * Values are inserted unescaped: React renders them as text.
 */
import i18next, { type InitOptions, type TFunction } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { fr, type Language, translationTables } from './tables';

export { ar, fr, listPageEntities, translationTables } from './tables';
export type { Language, TranslationTable } from './tables';

export const languageStorageKey = 'depotone.language';
export const i18n = i18next;

/** The password rule's refusal, the one failure that is a sentence, not a code. */
const passwordLengthSentence = 'Password must contain at least 10 characters.';

/** The set-up used at page load; exported so tests can build their own instance. */
export function translationOptions(language: Language, tables = translationTables): InitOptions {
  return {
    lng: language,
    fallbackLng: 'fr',
    ns: ['translation'],
    defaultNS: 'translation',
    resources: {
      fr: { translation: tables.fr },
      ar: { translation: tables.ar },
    },
    keySeparator: false,
    nsSeparator: false,
    interpolation: { escapeValue: false },
    initAsync: false,
  };
}

export function storedLanguage(): Language {
  try {
    return globalThis.localStorage?.getItem(languageStorageKey) === 'ar' ? 'ar' : 'fr';
  } catch {
    // Storage can be unavailable (privacy settings); French is the default.
    return 'fr';
  }
}

export function initI18n(language: Language = storedLanguage()) {
  if (i18n.isInitialized) {
    void i18n.changeLanguage(language);
  } else {
    void i18n.use(initReactI18next).init(translationOptions(language));
  }
  return i18n;
}

export function labelSeparator(language: string): string {
  return language === 'ar' ? ': ' : ' : ';
}

export function errorKey(code: string): string {
  if (code === passwordLengthSentence) return 'recovery.minimum';
  const key = `error.${code}`;
  return Object.hasOwn(fr, key) ? key : 'common.errorOccurred';
}

export function errorText(code: string, t?: TFunction): string {
  return t ? t(errorKey(code)) : i18n.t(errorKey(code));
}
