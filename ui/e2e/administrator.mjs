// The administrator that end-to-end tests create on a fresh test host, and the
// sign-in that brings them to the dashboard.
import assert from 'node:assert/strict';

export const ADMIN = { username: 'admin', name: 'Amina Administratrice', password: 'mot-de-passe-sûr' };

const signInTexts = {
  fr: { signIn: 'Connexion', dashboard: 'Tableau de bord' },
  ar: { signIn: 'تسجيل الدخول', dashboard: 'لوحة القيادة' },
};

/** Has the page start in the given language, as the stored preference does. */
export async function useLanguage(page, language) {
  // The script runs in every frame; the print preview's sandboxed frame has no storage.
  await page.addInitScript((stored) => window === window.top && localStorage.setItem('depotone.language', stored), language);
}

/** Fills the sign-in form (the page already shows it) and waits for the dashboard. */
export async function signInAsAdmin(page, language = 'fr') {
  const texts = signInTexts[language];
  await page.locator('input[name="username"]').fill(ADMIN.username);
  await page.locator('input[name="password"]').fill(ADMIN.password);
  await page.getByRole('button', { name: texts.signIn }).click();
  await page.getByRole('heading', { level: 1, name: texts.dashboard }).waitFor();
}

/** Opens the application in the language on a 1366 × 800 window (the window's own size) and signs the administrator in. */
export async function openAsAdmin(page, openApp, language = 'fr') {
  await page.setViewportSize({ width: 1366, height: 800 });
  if (language === 'ar') await useLanguage(page, 'ar');
  await openApp();
  await signInAsAdmin(page, language);
}

/** Creates the administrator, opens the application and signs in. */
export async function setUpAndSignIn(page, openApp, host, language = 'fr') {
  assert.deepEqual(await host.request('auth.setup', ADMIN), { ok: { ok: true } });
  await openApp();
  await signInAsAdmin(page, language);
}

/** Creates the administrator and signs in through the engine; answers the session token. */
export async function adminToken(host) {
  assert.deepEqual(await host.request('auth.setup', ADMIN), { ok: { ok: true } });
  const login = await host.request('auth.login', { username: ADMIN.username, password: ADMIN.password });
  return login.ok.token;
}
