// The catalogue screen against the real back end: a category created in the
// form appears in the list, and the products page offers no page after the last.
import assert from 'node:assert/strict';
import { adminToken, setUpAndSignIn as signIn, signInAsAdmin } from './administrator.mjs';
import { test } from './harness.mjs';
import { saveRecord } from './seed.mjs';

test('[fr] a category created in the form is listed', async ({ page, openApp, host }) => {
  await signIn(page, openApp, host);
  await page.getByRole('button', { name: 'Catégories', exact: true }).click();
  await page.getByText('Aucune catégorie pour le moment').waitFor();
  // The header's button; the empty list offers the same one.
  await page.getByRole('button', { name: 'Nouvelle catégorie' }).first().click();
  await page.locator('input[name="name"]').fill('  Boissons fraîches ');
  await page.locator('input[name="notes"]').fill('Rayon froid');
  await page.getByRole('button', { name: 'Enregistrer' }).click();
  await page.getByRole('status').filter({ hasText: 'Enregistré' }).waitFor();
  const row = page.getByRole('row').filter({ hasText: 'Boissons fraîches' });
  await row.waitFor();
  assert.equal(await row.getByText('Actif').count(), 1);
  assert.equal(await page.locator('input[name="name"]').count(), 0);
});

test('[fr] the products page offers no page after the last, with exactly 100 products and with 101', async ({ page, openApp, host }) => {
  const token = await adminToken(host);
  const add = (index) => saveRecord(host, token, 'products', { sku: `ART-${String(index).padStart(3, '0')}`, name: `Article ${String(index).padStart(3, '0')}`, unit_id: 'piece' });
  for (let index = 1; index <= 100; index++) await add(index);

  await openApp();
  await signInAsAdmin(page);
  const products = page.getByRole('button', { name: 'Produits', exact: true });
  const pager = page.getByRole('navigation', { name: 'Pagination' });
  const next = pager.getByRole('button', { name: 'Suivant' });
  await products.click();
  await page.getByText('ART-100').waitFor();
  assert.equal(await next.isDisabled(), true, 'exactly 100 products fill one page');

  await add(101);
  await products.click();
  await page.getByText('ART-100').waitFor();
  await next.click();
  await page.getByText('ART-101').waitFor();
  assert.equal(await page.locator('table.data-table tbody tr').count(), 1);
  assert.equal(await next.isDisabled(), true);
});
