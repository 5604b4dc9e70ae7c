// The company screen against the real back end: the profile saved in the form
// is what the screen shows after a reload.
import assert from 'node:assert/strict';
import { setUpAndSignIn, signInAsAdmin, useLanguage } from './administrator.mjs';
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

// Latin words and numbers inside the logo hint must keep the reading order of its language.
for (const [language, company, direction] of [
  ['fr', 'Mon entreprise', 1],
  ['ar', 'مقاولتي', -1],
]) {
  test(`[${language}] the logo hint reads its formats before its limits`, async ({ page, openApp, host }) => {
    if (language === 'ar') await useLanguage(page, 'ar');
    await setUpAndSignIn(page, openApp, host, language);
    await page.getByRole('button', { name: company, exact: true }).click();
    const hint = page.locator('.form-help').filter({ hasText: 'JPEG' });
    // The start of each word on screen, measured along the reading direction.
    const along = await hint.evaluate((element, sign) => {
      const text = element.firstChild;
      const at = (word) => {
        const range = document.createRange();
        const index = text.data.indexOf(word);
        range.setStart(text, index);
        range.setEnd(text, index + word.length);
        const box = range.getBoundingClientRect();
        return sign * (sign > 0 ? box.left : box.right);
      };
      return ['PNG', 'JPEG', '256', '2048'].map(at);
    }, direction);
    assert.deepEqual([...along].sort((a, b) => a - b), along, `words out of order: ${along}`);
  });
}
