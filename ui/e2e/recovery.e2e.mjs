// Password recovery and the administration pages against the real back end.
import assert from 'node:assert/strict';
import { test } from './harness.mjs';

const ADMIN = { username: 'admin', name: 'Amina Administratrice', password: 'mot-de-passe-sûr' };

async function setUp(host) {
  assert.deepEqual(await host.request('auth.setup', ADMIN), { ok: { ok: true } });
  const login = await host.request('auth.login', { username: ADMIN.username, password: ADMIN.password });
  const saved = await host.request(
    'catalog.save',
    { entity: 'users', record: { username: 'karim', name: 'Karim', role_id: 'operator', password: 'ancien-mot-de-passe', active: 1 } },
    login.ok.token,
  );
  assert.ok(saved.ok, JSON.stringify(saved));
  await host.request('auth.logout', {}, login.ok.token);
}

async function signIn(page, username, password) {
  await page.locator('input[name="username"]').fill(username);
  await page.locator('input[name="password"]').fill(password);
  await page.getByRole('button', { name: 'Connexion' }).click();
}

test('[fr] an administrator resets a forgotten password from the sign-in page', async ({ page, openApp, host }) => {
  await setUp(host);
  await openApp();
  await page.locator('input[name="username"]').fill('karim');
  await page.getByRole('button', { name: 'Mot de passe oublié ?' }).click();
  const dialog = page.getByRole('dialog');
  assert.equal(await dialog.locator('input[name="recovery-target"]').inputValue(), 'karim');

  // Wrong administrator password: the failure stays in the dialog.
  await dialog.locator('input[name="recovery-admin"]').fill('admin');
  await dialog.locator('input[name="recovery-admin-password"]').fill('pas-le-bon');
  await dialog.locator('input[name="recovery-new-password"]').fill('nouveau-mot-de-passe');
  await dialog.locator('input[name="recovery-confirmation"]').fill('nouveau-mot-de-passe');
  await dialog.getByRole('button', { name: 'Réinitialiser le mot de passe' }).click();
  await dialog.getByRole('alert').waitFor();
  assert.equal(await dialog.locator('input[name="recovery-new-password"]').inputValue(), '');

  await dialog.locator('input[name="recovery-admin-password"]').fill(ADMIN.password);
  await dialog.locator('input[name="recovery-new-password"]').fill('nouveau-mot-de-passe');
  await dialog.locator('input[name="recovery-confirmation"]').fill('nouveau-mot-de-passe');
  await dialog.getByRole('button', { name: 'Réinitialiser le mot de passe' }).click();
  await dialog.getByRole('button', { name: 'Retour à la connexion' }).click();
  await dialog.waitFor({ state: 'detached' });

  await signIn(page, 'karim', 'ancien-mot-de-passe');
  await page.getByRole('alert').filter({ hasText: 'Identifiant ou mot de passe incorrect.' }).waitFor();
  await signIn(page, 'karim', 'nouveau-mot-de-passe');
  await page.getByRole('heading', { level: 1, name: 'Tableau de bord' }).waitFor();
});

test('[fr] the audit page lists sign-ins and the preferences switch the theme', async ({ page, openApp, host }) => {
  await setUp(host);
  await openApp();
  await signIn(page, ADMIN.username, ADMIN.password);
  await page.getByRole('heading', { level: 1, name: 'Tableau de bord' }).waitFor();

  await page.getByRole('button', { name: 'Paramètres', exact: true }).click();
  await page.locator('select[name="theme"]').selectOption('dark');
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), true);
  assert.equal(await page.evaluate(() => window.localStorage.getItem('depotone.theme')), 'dark');

  await page.getByRole('button', { name: 'Menu du compte' }).click();
  await page.getByRole('menuitem', { name: 'Journal d’audit' }).click();
  await page.getByRole('cell', { name: 'Connexion réussie' }).first().waitFor();
  await page.getByRole('cell', { name: 'Administrateur créé' }).waitFor();
});
