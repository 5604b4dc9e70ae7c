// The products page's tools against the real back end, in French and in
// Arabic: a bulk category change of two selected products, the product and
// warehouse details opened from their lists, and the stock-state filter.
import assert from 'node:assert/strict';
import { adminToken, signInAsAdmin, useLanguage } from './administrator.mjs';
import { test } from './harness.mjs';
import { postToday, saveRecord } from './seed.mjs';

const texts = {
  fr: {
    products: 'Produits',
    warehouses: 'Dépôts / Magasins',
    assignCategory: 'Changer la catégorie',
    bulkQuestion: 'Appliquer la modification aux produits sélectionnés (2) ?',
    confirm: 'Confirmer',
    saved: 'Enregistré',
    open: 'Ouvrir',
    rowActions: 'Actions pour',
    overview: 'Vue d’ensemble',
    backToProducts: 'Retour aux produits',
    backToWarehouses: 'Retour aux dépôts',
    stockState: 'État du stock',
  },
  ar: {
    products: 'المنتجات',
    warehouses: 'المستودعات / المتاجر',
    assignCategory: 'تغيير الفئة',
    bulkQuestion: 'تطبيق التعديل على المنتجات المحددة (2)؟',
    confirm: 'تأكيد',
    saved: 'تم الحفظ',
    open: 'فتح',
    rowActions: 'إجراءات',
    overview: 'نظرة عامة',
    backToProducts: 'العودة إلى المنتجات',
    backToWarehouses: 'العودة إلى المستودعات',
    stockState: 'حالة المخزون',
  },
};

/** Three products, one category and one warehouse holding stock of the first product only. */
async function seed(host) {
  const token = await adminToken(host);
  const category = await saveRecord(host, token, 'categories', { name: 'Boissons' });
  const warehouse = await saveRecord(host, token, 'warehouses', { name: 'Central', code: 'CEN' });
  const tea = await saveRecord(host, token, 'products', { sku: 'THE-01', name: 'Thé vert', unit_id: 'piece', purchase_price: 1250 });
  await saveRecord(host, token, 'products', { sku: 'CAF-02', name: 'Café moulu', unit_id: 'piece' });
  await saveRecord(host, token, 'products', { sku: 'SUC-03', name: 'Sucre', unit_id: 'kg' });
  const lines = [{ product_id: tea, quantity: 4000, unit_cost: 1250 }];
  await postToday(host, token, { kind: 'entry', warehouse, reason: 'receipt', lines, requestId: 'e2e-tools-1' });
  return { token, category };
}

async function openProducts(page, openApp, host, language) {
  const seeded = await seed(host);
  if (language === 'ar') await useLanguage(page, 'ar');
  await openApp();
  await signInAsAdmin(page, language);
  await page.getByRole('button', { name: texts[language].products, exact: true }).click();
  await page.getByRole('button', { name: 'Sucre', exact: true }).waitFor();
  return seeded;
}

for (const language of ['fr', 'ar']) {
  const t = texts[language];

  test(`[${language}] two selected products move to a category in one change`, async ({ page, openApp, host }) => {
    const { token, category } = await openProducts(page, openApp, host, language);
    await page.getByRole('checkbox', { name: 'Café moulu' }).check();
    await page.getByRole('checkbox', { name: 'Sucre' }).check();
    await page.getByLabel(t.assignCategory).selectOption(category);
    await page.getByRole('dialog').getByText(t.bulkQuestion).waitFor();
    await page.getByRole('dialog').getByRole('button', { name: t.confirm, exact: true }).click();
    await page.getByRole('status').filter({ hasText: t.saved }).waitFor();
    await page.getByRole('row').filter({ hasText: 'Sucre' }).getByText('Boissons').waitFor();

    const rows = (await host.request('products.search', {}, token)).ok;
    const categoryOf = Object.fromEntries(rows.map((row) => [row.sku, row.category_id]));
    assert.deepEqual(categoryOf, { 'CAF-02': category, 'SUC-03': category, 'THE-01': null });
  });

  test(`[${language}] the product and the warehouse details open from their lists`, async ({ page, openApp, host }) => {
    await openProducts(page, openApp, host, language);
    await page.getByRole('button', { name: 'Thé vert', exact: true }).click();
    await page.getByRole('heading', { name: `Thé vert · ${t.overview}` }).waitFor();
    await page.getByRole('cell', { name: 'Central', exact: true }).first().waitFor();
    await page.getByRole('button', { name: t.backToProducts }).click();

    await page.getByRole('button', { name: t.warehouses, exact: true }).click();
    await page.getByRole('button', { name: `${t.rowActions} Central` }).click();
    await page.getByRole('menuitem', { name: t.open }).click();
    await page.getByRole('heading', { name: `Central · ${t.overview}` }).waitFor();
    await page.getByRole('cell', { name: 'Thé vert', exact: true }).first().waitFor();
    await page.getByRole('button', { name: t.backToWarehouses }).click();
    await page.getByRole('button', { name: `${t.rowActions} Central` }).waitFor();
  });

  test(`[${language}] the stock-state filter keeps the products out of stock`, async ({ page, openApp, host }) => {
    await openProducts(page, openApp, host, language);
    await page.getByLabel(t.stockState, { exact: true }).selectOption('out');
    await page.getByRole('button', { name: 'Thé vert', exact: true }).waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Café moulu', exact: true }).waitFor();
    await page.getByLabel(t.stockState, { exact: true }).selectOption('ok');
    await page.getByRole('button', { name: 'Café moulu', exact: true }).waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Thé vert', exact: true }).waitFor();
  });
}
