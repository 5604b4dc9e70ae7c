// Interface preferences kept in the web view's local storage under keys that
// begin "depotone."; the session token never is.

export const LANGUAGE_KEY = 'depotone.language';
export const THEME_KEY = 'depotone.theme';
/** Fired by the preferences screen after it changes a stored preference. */
export const PREFERENCES_EVENT = 'depotone.preferences';

export function readStorage(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStorage(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Storage can be unavailable (private mode); the preference then lasts for this page only.
  }
}

export function storedDarkTheme(): boolean {
  return readStorage(THEME_KEY) === 'dark';
}

export function storeTheme(dark: boolean): void {
  writeStorage(THEME_KEY, dark ? 'dark' : 'light');
}

export function storeLanguage(language: string): void {
  writeStorage(LANGUAGE_KEY, language);
}

/** Puts the reading direction and language on the page's root element. */
export function applyLanguage(language: string, root: HTMLElement = document.documentElement): void {
  const arabic = language === 'ar';
  root.dir = arabic ? 'rtl' : 'ltr';
  root.lang = arabic ? 'ar' : 'fr';
}
