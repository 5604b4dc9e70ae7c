import i18next from 'i18next';
import { afterEach, describe, expect, it } from 'vitest';
import { ar, errorKey, errorText, fr, initI18n, storedLanguage, translationOptions, type Language } from './index';

function instance(language: Language, tables = { fr, ar }) {
  const t = i18next.createInstance();
  void t.init(translationOptions(language, tables));
  return t;
}

describe('counted texts', () => {
  const cases: [Language, number, string][] = [
    ['fr', 0, 'one'],
    ['fr', 1, 'one'],
    ['fr', 2, 'other'],
    ['fr', 3, 'other'],
    ['fr', 11, 'other'],
    ['fr', 100, 'other'],
    ['ar', 0, 'zero'],
    ['ar', 1, 'one'],
    ['ar', 2, 'two'],
    ['ar', 3, 'few'],
    ['ar', 11, 'many'],
    ['ar', 100, 'other'],
  ];
  it.each(cases)('%s with %i uses the "_%s" form', (language, count, form) => {
    const table = language === 'fr' ? fr : ar;
    const value = String(count);
    const expected = table[`crud.results_${form}`].replace('{{value}}', value);
    expect(instance(language).t('crud.results', { count, value })).toBe(expected);
  });

  it('keeps the French forms that French rules never or rarely choose in line', () => {
    // i18next tries "_zero" first for a count of 0 in every language, so the
    // French zero text must read as the one-form; "_many" serves 1000000.
    expect(fr['crud.results_zero']).toBe(fr['crud.results_one']);
    for (const form of ['two', 'few', 'many']) expect(fr[`crud.results_${form}`]).toBe(fr['crud.results_other']);
    expect(instance('fr').t('crud.results', { count: 1000000, value: '1 000 000' })).toBe('1 000 000 résultats');
  });

  it('shows 0 like 1 in French', () => {
    const t = instance('fr').t;
    expect(t('crud.results', { count: 0, value: '0' })).toBe('0 résultat');
    expect(t('crud.results', { count: 2, value: '2' })).toBe('2 résultats');
  });
});

describe('look-up', () => {
  it('reads keys whole, points included, and inserts values unescaped', () => {
    const t = instance('fr').t;
    expect(t('error.FORBIDDEN')).toBe('Accès refusé.');
    expect(t('master.rowError', { row: 3, message: '<b>x</b> & "y"' })).toBe('Ligne 3 — <b>x</b> & "y"');
  });

  it('falls back to the French text for a key missing in Arabic', () => {
    const { ['dashboard']: _dropped, ...arabic } = ar;
    const t = instance('ar', { fr, ar: arabic }).t;
    expect(t('dashboard')).toBe('Tableau de bord');
    expect(t('products')).toBe('المنتجات');
  });
});

describe('error texts', () => {
  const generic = 'Opération impossible. Réessayez.';
  const cases: [string, string][] = [
    ['INVALID_CREDENTIALS', 'Identifiant ou mot de passe incorrect.'],
    ['STOCK_CONFLICT', 'Le stock a changé depuis le relevé. Créez un nouvel inventaire.'],
    ['UNKNOWN_OPERATION', generic],
    ['ALREADY_INITIALIZED', generic],
    ['INVALID_REFERENCE', generic],
    ['INVALID_PERMISSION', generic],
    ['NOT_FOUND', generic],
    ['PRINT_UNAVAILABLE', generic],
    ['PDF_ERROR', generic],
    ['', generic],
    ['Unable to secure password.', generic],
    ['Password must contain at least 10 characters.', 'Le mot de passe doit contenir au moins 10 caractères.'],
  ];
  it.each(cases)('%j reads %j', (code, text) => {
    expect(errorText(code, instance('fr').t)).toBe(text);
  });

  it('names the key it reads', () => {
    expect(errorKey('LAST_ADMIN')).toBe('error.LAST_ADMIN');
    expect(errorKey('toString')).toBe('common.errorOccurred');
    expect(errorKey('Password must contain at least 10 characters.')).toBe('recovery.minimum');
  });

  it('translates in Arabic too', () => {
    expect(errorText('FORBIDDEN', instance('ar').t)).toBe('غير مسموح.');
    expect(errorText('NOT_FOUND', instance('ar').t)).toBe(ar['common.errorOccurred']);
  });
});

describe('set-up', () => {
  afterEach(() => localStorage.clear());

  it.each([
    ['ar', 'ar'],
    ['fr', 'fr'],
    ['AR', 'fr'],
    [null, 'fr'],
  ] as const)('stored language %j gives %s', (stored, language) => {
    if (stored !== null) localStorage.setItem('depotone.language', stored);
    expect(storedLanguage()).toBe(language);
  });

  it('initialises the shared instance at once and switches language later', () => {
    localStorage.setItem('depotone.language', 'ar');
    const shared = initI18n();
    expect(shared.language).toBe('ar');
    expect(shared.t('logout')).toBe('تسجيل الخروج');
    expect(errorText('FORBIDDEN')).toBe('غير مسموح.');
    initI18n('fr');
    expect(shared.t('logout')).toBe('Déconnexion');
  });
});
