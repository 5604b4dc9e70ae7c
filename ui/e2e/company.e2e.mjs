// The company screen against the real back end: the profile saved in the form
// is what the screen shows after a reload.
import assert from 'node:assert/strict';
import { setUpAndSignIn, signInAsAdmin } from './administrator.mjs';
import { test } from './harness.mjs';

async function openCompany(page) {
  await page.getByRole('button', { name: 'Mon entreprise', exact: true }).click();
  await page.getByRole('heading', { level: 2, name: 'Mon entreprise' }).waitFor();
}

test('[fr] the company profile is saved and shown again after a reload', async ({ page, openApp, host }) => {
  await setUpAndSignIn(page, openApp, host);
  await openCompany(page);
  const save = page.getByRole('button', { name: 'Enregistrer' });
  await page.waitForFunction(() => ![...document.querySelectorAll('button')].find((b) => b.textContent === 'Enregistrer')?.disabled);
  await page.getByLabel('Entreprise', { exact: true }).fill('Atlas Négoce');
  await page.getByLabel('Ville', { exact: true }).fill('Fès');
  await page.getByLabel('ICE', { exact: true }).fill('001525374000088');
  // The letterhead follows the form before anything is saved.
  await page.locator('.letterhead-page').getByText('ICE : 001525374000088').waitFor();
  await save.click();
  await page.getByRole('status').filter({ hasText: 'Enregistré' }).waitFor();

  await page.reload();
  await signInAsAdmin(page);
  await openCompany(page);
  const name = page.getByLabel('Entreprise', { exact: true });
  await page.waitForFunction(() => document.querySelector('.letterhead-page h3')?.textContent === 'Atlas Négoce');
  assert.equal(await name.inputValue(), 'Atlas Négoce');
  assert.equal(await page.getByLabel('Ville', { exact: true }).inputValue(), 'Fès');
});
