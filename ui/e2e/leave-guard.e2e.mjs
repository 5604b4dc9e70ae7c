// Unsaved inventory counts are never lost without a question: leaving the page
// from the sidebar, signing out, the view's back button or closing the window
// while counts are typed asks first.
import assert from 'node:assert/strict';
import { adminToken, signInAsAdmin } from './administrator.mjs';
import { test } from './harness.mjs';
import { postToday, saveRecord } from './seed.mjs';

const today = () => new Intl.DateTimeFormat('en-CA', { timeZone: 'Africa/Casablanca' }).format(new Date());

/** What the window shell does when its close button is pressed: it asks the page, which answers whether it takes the question. */
const pressWindowClose = (page) =>
  page.evaluate(() => !window.dispatchEvent(new Event('depotone.closeRequest', { cancelable: true })));
const windowCloses = async (host) => (await host.dialogLog()).filter((entry) => entry.cmd === 'window_close').length;

test('[fr] typed inventory counts ask before the sidebar, the sign-out, the back button or the window\'s close button leaves them', async ({ page, openApp, host }) => {
  const token = await adminToken(host);
  const warehouse = await saveRecord(host, token, 'warehouses', { name: 'Central', code: 'CEN' });
  const product = await saveRecord(host, token, 'products', { sku: 'THE-01', name: 'Thé vert', unit_id: 'piece' });
  await postToday(host, token, { kind: 'entry', warehouse, reason: 'receipt', lines: [{ product_id: product, quantity: 4000, unit_cost: 100 }], requestId: 'e2e-guard-1' });
  const created = await host.request('inventory.create', { reference: '', category_id: '', warehouse_id: warehouse, date: today(), notes: '' }, token);
  assert.ok(created.ok, created.err);

  await page.setViewportSize({ width: 1366, height: 800 });
  await openApp();
  await signInAsAdmin(page);
  await page.getByRole('button', { name: 'Inventaires', exact: true }).click();
  await page.getByRole('button', { name: 'Ouvrir', exact: true }).click();
  const count = page.getByLabel('Stock compté THE-01');
  await count.fill('3,5');
  await page.getByText('Modifications non enregistrées').waitFor();

  const question = page.getByRole('dialog', { name: 'Abandonner les modifications ?' });
  await page.getByRole('button', { name: 'Tableau de bord', exact: true }).click();
  await question.waitFor();
  await question.getByRole('button', { name: 'Continuer la saisie' }).click();
  await question.waitFor({ state: 'detached' });
  assert.equal(await count.inputValue(), '3,5');
  assert.ok(await count.evaluate((field) => field === document.activeElement), 'back in the count field');

  await page.locator('.account-button').click();
  await page.getByRole('menuitem', { name: 'Déconnexion' }).click();
  await question.waitFor();
  await question.getByRole('button', { name: 'Continuer la saisie' }).click();
  assert.equal(await count.inputValue(), '3,5');

  await page.getByRole('button', { name: 'Retour aux inventaires' }).click();
  await question.getByRole('button', { name: 'Continuer la saisie' }).click();
  assert.equal(await count.inputValue(), '3,5');

  assert.equal(await pressWindowClose(page), true, 'the page takes the question');
  await question.getByRole('button', { name: 'Continuer la saisie' }).click();
  assert.equal(await windowCloses(host), 0);
  await pressWindowClose(page);
  await question.getByRole('button', { name: 'Abandonner' }).click();
  await question.waitFor({ state: 'detached' });
  assert.equal(await windowCloses(host), 1, 'the page closes the window once the counts are given up');
  assert.equal(await count.inputValue(), '3,5', 'the window closes with the page as it is');

  await page.getByRole('button', { name: 'Tableau de bord', exact: true }).click();
  await question.getByRole('button', { name: 'Abandonner' }).click();
  await page.getByRole('heading', { level: 1, name: 'Tableau de bord' }).waitFor();

  // Saved counts leave freely.
  await page.getByRole('button', { name: 'Inventaires', exact: true }).click();
  await page.getByRole('button', { name: 'Ouvrir', exact: true }).click();
  await count.fill('4');
  await page.getByRole('button', { name: 'Enregistrer les comptages' }).click();
  await page.getByRole('status').filter({ hasText: 'Enregistré' }).waitFor();
  await page.getByRole('button', { name: 'Tableau de bord', exact: true }).click();
  await page.getByRole('heading', { level: 1, name: 'Tableau de bord' }).waitFor();
  assert.equal(await question.count(), 0);
});
