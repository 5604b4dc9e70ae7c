// The catalogue screen against the real back end: a category created in the
// form appears in the list.
import assert from 'node:assert/strict';
import { setUpAndSignIn as signIn } from './administrator.mjs';
import { test } from './harness.mjs';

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
