// First run, sign-in and the first page picked after it, language and session
// storage, once per interface language.
import assert from 'node:assert/strict';
import { test } from './harness.mjs';

const ADMIN = { username: 'admin', name: 'Amina Administratrice', password: 'mot-de-passe-sûr' };

const languages = [
  {
    language: 'fr',
    dir: 'ltr',
    switchTo: 'العربية',
    other: { language: 'ar', dir: 'rtl' },
    setup: 'Créer l’administrateur',
    signIn: 'Connexion',
    landing: 'Tableau de bord',
    stock: 'État du stock',
    invalidCredentials: 'Identifiant ou mot de passe incorrect.',
  },
  {
    language: 'ar',
    dir: 'rtl',
    switchTo: 'FR',
    other: { language: 'fr', dir: 'ltr' },
    setup: 'إنشاء المسؤول',
    signIn: 'تسجيل الدخول',
    landing: 'لوحة القيادة',
    stock: 'حالة المخزون',
    invalidCredentials: 'اسم المستخدم أو كلمة المرور غير صحيحة.',
  },
];

/** Opens the page in the given language, as a returning user who chose it would. */
async function openIn(page, openApp, language) {
  await openApp();
  await page.evaluate((value) => localStorage.setItem('depotone.language', value), language);
  await page.reload();
  await page.waitForFunction((value) => document.documentElement.lang === value, language);
}

async function rootDirection(page) {
  return page.evaluate(() => ({ dir: document.documentElement.dir, lang: document.documentElement.lang }));
}

// Fields are found by their input names: the labels are the translations under test elsewhere.
async function fillForm(page, values) {
  for (const [field, value] of Object.entries(values)) await page.locator(`input[name="${field}"]`).fill(value);
}

async function createAdministrator(host) {
  const reply = await host.request('auth.setup', ADMIN);
  assert.deepEqual(reply, { ok: { ok: true } });
}

for (const lang of languages) {
  test(`[${lang.language}] first run creates the administrator and lands on the first permitted page`, async ({ page, openApp }) => {
    await openIn(page, openApp, lang.language);
    await fillForm(page, ADMIN);
    await page.getByRole('button', { name: lang.setup }).click();
    await page.getByRole('heading', { level: 1, name: lang.landing }).waitFor();
    assert.equal(await page.locator('[aria-current="page"]').innerText(), lang.landing);
    assert.deepEqual(await rootDirection(page), { dir: lang.dir, lang: lang.language });
  });

  test(`[${lang.language}] a page picked while app.info is still asked after sign-in stays`, async ({ page, openApp, host }) => {
    await createAdministrator(host);
    await openIn(page, openApp, lang.language);
    // Once the sign-in is sent, the next app.info reaches the engine when the test lets it go.
    let signingIn = false;
    let heldInfo;
    const infoAsked = new Promise((resolve) => {
      heldInfo = resolve;
    });
    await page.route('**/__test/invoke', (route) => {
      const body = route.request().postData() ?? '';
      if (body.includes('"auth.login"')) signingIn = true;
      if (signingIn && body.includes('"app.info"')) heldInfo(route);
      else void route.continue();
    });
    await fillForm(page, { username: ADMIN.username, password: ADMIN.password });
    await page.getByRole('button', { name: lang.signIn }).click();
    const info = await infoAsked;
    await page.getByRole('navigation').getByRole('button', { name: lang.stock, exact: true }).click();
    await page.getByRole('heading', { level: 1, name: lang.stock }).waitFor();

    const answered = page.waitForResponse((response) => (response.request().postData() ?? '').includes('"app.info"'));
    await info.continue();
    await answered;
    await page.waitForTimeout(1000);
    assert.equal(await page.getByRole('heading', { level: 1 }).innerText(), lang.stock);
    assert.equal(await page.locator('[aria-current="page"]').innerText(), lang.stock);
  });

  test(`[${lang.language}] a wrong password shows the translated error once`, async ({ page, openApp, host }) => {
    await createAdministrator(host);
    await openIn(page, openApp, lang.language);
    await fillForm(page, { username: ADMIN.username, password: 'not-the-password' });
    await page.getByRole('button', { name: lang.signIn }).click();
    const alert = page.getByRole('alert');
    await alert.waitFor();
    assert.equal(await alert.count(), 1);
    assert.equal((await alert.innerText()).trim(), lang.invalidCredentials);
    assert.ok(await page.getByRole('button', { name: lang.signIn }).isVisible());
  });

  test(`[${lang.language}] the language switch sets dir and lang and survives a reload`, async ({ page, openApp }) => {
    await openIn(page, openApp, lang.language);
    assert.deepEqual(await rootDirection(page), { dir: lang.dir, lang: lang.language });
    await page.getByRole('button', { name: lang.switchTo, exact: true }).click();
    await page.waitForFunction((value) => document.documentElement.lang === value, lang.other.language);
    assert.deepEqual(await rootDirection(page), { dir: lang.other.dir, lang: lang.other.language });
    await page.reload();
    await page.waitForFunction((value) => document.documentElement.lang === value, lang.other.language);
    assert.deepEqual(await rootDirection(page), { dir: lang.other.dir, lang: lang.other.language });
  });

  test(`[${lang.language}] the session token is never stored in local storage or cookies`, async ({ page, openApp, host }) => {
    await createAdministrator(host);
    await openIn(page, openApp, lang.language);
    const login = page.waitForResponse(
      (response) => response.url().endsWith('/__test/invoke') && (response.request().postData() ?? '').includes('"auth.login"'),
    );
    await fillForm(page, { username: ADMIN.username, password: ADMIN.password });
    await page.getByRole('button', { name: lang.signIn }).click();
    const token = (await (await login).json()).ok.token;
    assert.equal(typeof token, 'string');
    await page.getByRole('heading', { level: 1, name: lang.landing }).waitFor();
    const stored = await page.evaluate(() => JSON.stringify({ ...localStorage, ...sessionStorage }));
    assert.ok(!stored.includes(token), 'the token is in web storage');
    const cookies = await page.context().cookies();
    assert.ok(!JSON.stringify(cookies).includes(token), 'the token is in a cookie');
    assert.ok(!(await page.evaluate(() => document.cookie)).includes(token));
    // A reload forgets the session: the sign-in form returns.
    await page.reload();
    await page.getByRole('button', { name: lang.signIn }).waitFor();
  });
}
