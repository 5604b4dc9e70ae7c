// The catalogue screen against the real back end: a category created in the
// form appears in the list, the products page offers no page after the last,
// and it shows every product the engine's search found.
import assert from 'node:assert/strict';
import { adminToken, openAsAdmin, setUpAndSignIn as signIn, signInAsAdmin } from './administrator.mjs';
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

// The engine folds letter case fully ("ß" is "ss", "ﬁ" is "fi", a final sigma
// is a sigma); the page shows every product it found.
const foldedProducts = ['Straße Schraube', 'ﬁlet de pêche', 'ΟΔΟΣ ΜΑΚΡΥΣ', 'Vis à bois'];
const foldedSearches = [
  ['strasse', ['Straße Schraube']],
  ['filet', ['ﬁlet de pêche']],
  ['οδοσ', ['ΟΔΟΣ ΜΑΚΡΥΣ']],
];
const productTexts = {
  fr: { products: 'Produits', search: 'Rechercher', oneResult: '1 résultat' },
  ar: { products: 'المنتجات', search: 'بحث', oneResult: 'نتيجة واحدة' },
};

for (const language of ['fr', 'ar']) {
  const text = productTexts[language];

  test(`[${language}] the products page shows what the search found, letter case folded as the engine folds it`, async ({ page, openApp, host }) => {
    const token = await adminToken(host);
    for (const [index, name] of foldedProducts.entries())
      await saveRecord(host, token, 'products', { sku: `ART-${index + 1}`, name, unit_id: 'piece' });
    await openAsAdmin(page, openApp, language);
    await page.getByRole('button', { name: text.products, exact: true }).click();
    await page.getByText('Vis à bois').waitFor();

    const shown = {};
    const expected = {};
    for (const [search, names] of foldedSearches) {
      const found = await host.request('products.search', { search, limit: 101 }, token);
      assert.deepEqual(found.ok.map((row) => row.name), names, `the engine finds ${search}`);
      const searched = page.waitForResponse((response) => response.request().postData()?.includes(`"search":"${search}"`) ?? false);
      await page.getByLabel(text.search).fill(search);
      await searched;
      await page.locator('.loading-rows').waitFor({ state: 'detached' });
      const rows = await page.locator('table.data-table tbody tr').allTextContents();
      const counted = await page.locator('.data-surface').getByText(text.oneResult, { exact: true }).count();
      shown[search] = { names: foldedProducts.filter((name) => rows.some((row) => row.includes(name))), counted: counted === 1 };
      expected[search] = { names, counted: true };
    }
    assert.deepEqual(shown, expected);
  });
}
