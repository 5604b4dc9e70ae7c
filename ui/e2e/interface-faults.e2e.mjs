// The interface as a user meets it, in French and Arabic: pages offered only
// when their loads are allowed, required choices, decimal texts that are
// refused or read, and a sidebar that reaches every page on a 1366 × 800 window.
import assert from 'node:assert/strict';
import { adminToken, openAsAdmin, useLanguage } from './administrator.mjs';
import { test } from './harness.mjs';
import { postToday, saveRecord } from './seed.mjs';

const texts = {
  fr: {
    signIn: 'Connexion',
    entries: 'Entrées',
    products: 'Produits',
    new: 'Nouveau',
    validateEntry: 'Valider l’entrée',
    quantity: 'Quantité 1',
    product: 'Produit 1',
    confirm: 'Confirmer',
    invalidInput: 'Vérifiez les valeurs et leur précision.',
    posted: 'Document validé',
    minimum: 'Stock minimum',
    save: 'Enregistrer',
    saved: 'Enregistré',
    exits: 'Sorties',
    validateExit: 'Valider la sortie',
    negativeStock: 'Stock insuffisant : opération annulée.',
    inventories: 'Inventaires',
    newInventory: 'Nouvel inventaire',
    counted: 'Stock compté',
    saveCounts: 'Enregistrer les comptages',
    validateInventory: 'Valider l’inventaire',
  },
  ar: {
    signIn: 'تسجيل الدخول',
    entries: 'إدخالات المخزون',
    products: 'المنتجات',
    new: 'جديد',
    validateEntry: 'اعتماد الإدخال',
    quantity: 'الكمية 1',
    product: 'المنتج 1',
    confirm: 'تأكيد',
    invalidInput: 'تحقق من القيم ودقتها.',
    posted: 'تم اعتماد المستند',
    minimum: 'الحد الأدنى',
    save: 'حفظ',
    saved: 'تم الحفظ',
    exits: 'إخراجات المخزون',
    validateExit: 'اعتماد الإخراج',
    negativeStock: 'المخزون غير كاف: ألغيت العملية.',
    inventories: 'الجرد',
    newInventory: 'جرد جديد',
    counted: 'الكمية المعدودة',
    saveCounts: 'حفظ نتائج العد',
    validateInventory: 'اعتماد الجرد',
  },
};

/** What holds the keyboard focus: its text, and whether it sits in a dialog. */
const focused = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    return { text: element === document.body ? '' : (element?.textContent?.trim() ?? ''), inDialog: Boolean(element?.closest('[role="dialog"]')), body: element === document.body };
  });

/** Records every operation the page sends and the error code each one answered. */
function recordAnswers(page) {
  const answers = [];
  page.on('response', async (response) => {
    if (!response.url().endsWith('/__test/invoke')) return;
    const sent = response.request().postDataJSON();
    const body = await response.json().catch(() => ({}));
    answers.push({ operation: sent?.args?.operation, err: body.err });
  });
  return answers;
}

for (const language of ['fr', 'ar']) {
  const t = texts[language];

  test(`[${language}] a role holding stock.view alone is offered no page that answers FORBIDDEN`, async ({ page, openApp, host }) => {
    const token = await adminToken(host);
    const role = await saveRecord(host, token, 'roles', { name: 'Consultation', permissions: ['stock.view'], active: 1 });
    await saveRecord(host, token, 'users', { username: 'karim', name: 'Karim', role_id: role, password: 'mot-de-passe-sûr', active: 1 });
    const answers = recordAnswers(page);
    await page.setViewportSize({ width: 1366, height: 800 });
    if (language === 'ar') await useLanguage(page, 'ar');
    await openApp();
    await page.locator('input[name="username"]').fill('karim');
    await page.locator('input[name="password"]').fill('mot-de-passe-sûr');
    await page.getByRole('button', { name: t.signIn }).click();
    await page.locator('h1.page-title').first().waitFor();

    const links = page.locator('.sidebar-link');
    const offered = await links.count();
    assert.equal(offered, 6, 'dashboard and the five operation and inventory pages');
    for (let index = 0; index < offered; index++) {
      await links.nth(index).click();
      // Loads wait 250 ms after a change; leave them time to answer.
      await page.waitForTimeout(900);
    }
    await page.locator('.account-button').click();
    await page.getByRole('menuitem').first().click();
    await page.waitForTimeout(900);
    assert.ok(answers.length > offered, 'the pages loaded something');
    assert.deepEqual(answers.filter((answer) => answer.err === 'FORBIDDEN'), []);
  });

  test(`[${language}] the entry form is not sent without a warehouse; "1.500" is refused and "1,5" posts 1500 thousandths`, async ({ page, openApp, host }) => {
    const token = await adminToken(host);
    const warehouse = await saveRecord(host, token, 'warehouses', { name: 'Central', code: 'CEN' });
    const product = await saveRecord(host, token, 'products', { sku: 'THE-01', name: 'Thé vert', unit_id: 'piece' });
    const answers = recordAnswers(page);
    await openAsAdmin(page, openApp, language);

    await page.getByRole('button', { name: t.entries, exact: true }).click();
    await page.getByRole('button', { name: t.new, exact: true }).click();
    await page.getByLabel(t.product, { exact: true }).focus();
    await page.getByLabel(t.product, { exact: true }).selectOption(product);
    await page.getByLabel(t.quantity, { exact: true }).fill('1,5');
    const validate = page.getByRole('button', { name: t.validateEntry });
    await validate.click();
    await page.waitForTimeout(300);
    assert.equal(await page.getByRole('dialog').count(), 0, 'no confirmation without a warehouse');
    assert.equal(await page.locator('select[name="warehouse_id"]:invalid').count(), 1);

    await page.locator('select[name="warehouse_id"]').selectOption(warehouse);
    await page.getByLabel(t.quantity, { exact: true }).fill('1.500');
    await validate.click();
    await page.getByRole('alert').filter({ hasText: t.invalidInput }).waitFor();
    assert.equal(await page.getByRole('dialog').count(), 0);

    await page.getByLabel(t.quantity, { exact: true }).fill('1,5');
    await validate.click();
    await page.getByRole('dialog').getByRole('button', { name: t.confirm }).click();
    await page.getByRole('status').filter({ hasText: t.posted }).waitFor();
    assert.deepEqual(answers.filter((answer) => answer.operation === 'stock.post'), [{ operation: 'stock.post', err: undefined }]);
    const stock = await host.request('commercial.stock', { warehouse_id: warehouse, product_id: product, limit: 1 }, token);
    assert.equal(Number(stock.ok.rows[0].quantity), 1500);
  });

  test(`[${language}] a product threshold typed "1.500" is refused; "1,5" is saved as 1500 thousandths`, async ({ page, openApp, host }) => {
    const token = await adminToken(host);
    const product = await saveRecord(host, token, 'products', { sku: 'THE-01', name: 'Thé vert', unit_id: 'piece' });
    const answers = recordAnswers(page);
    await openAsAdmin(page, openApp, language);

    await page.getByRole('button', { name: t.products, exact: true }).click();
    await page.getByRole('row').filter({ hasText: 'THE-01' }).getByRole('button').last().click();
    await page.getByRole('menuitem').first().click();
    const minimum = page.getByLabel(t.minimum, { exact: true });
    assert.equal(await minimum.inputValue(), '0,000', 'the stored threshold shows with the decimal comma');
    await minimum.fill('1.500');
    await page.getByRole('button', { name: t.save, exact: true }).click();
    await page.getByRole('alert').filter({ hasText: t.invalidInput }).waitFor();
    assert.deepEqual(answers.filter((answer) => answer.operation === 'catalog.save'), []);

    await minimum.fill('1,5');
    await page.getByRole('button', { name: t.save, exact: true }).click();
    await page.getByRole('status').filter({ hasText: t.saved }).waitFor();
    const rows = await host.request('catalog.list', { entity: 'products' }, token);
    assert.equal(rows.ok.find((row) => row.id === product).minimum_stock, 1500);
  });

  test(`[${language}] every sidebar entry is reachable on a 1366 × 800 window, which never scrolls sideways`, async ({ page, openApp, host }) => {
    await adminToken(host);
    await openAsAdmin(page, openApp, language);
    const pages = page.locator('.sidebar-pages');
    const links = page.locator('.sidebar-link');
    const count = await links.count();
    assert.equal(count, 21);
    const sideways = await pages.evaluate((list) => list.scrollWidth - list.clientWidth);
    assert.equal(sideways, 0);
    for (let index = 0; index < count; index++) {
      const link = links.nth(index);
      await link.scrollIntoViewIfNeeded();
      // The entry is on screen and nothing covers it: a click lands on it.
      const hit = await link.evaluate((element) => {
        const box = element.getBoundingClientRect();
        const inWindow = box.top >= 0 && box.bottom <= window.innerHeight && box.left >= 0 && box.right <= window.innerWidth;
        return inWindow && element.contains(document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2));
      });
      assert.ok(hit, `entry ${index + 1} is not reachable`);
    }
    await links.last().click();
    assert.equal(await links.last().getAttribute('aria-current'), 'page');
    // The brand and the collapse button stay whole above the scrolling entries.
    const brand = await page.locator('.sidebar-brand-name').evaluate((name) => name.scrollWidth <= name.clientWidth);
    assert.ok(brand, 'the brand name is cut');
  });
}

for (const language of ['fr', 'ar']) {
  const t = texts[language];

  // A button that turns busy is disabled, and the browser then drops its focus to the page body.
  test(`[${language}] the keyboard focus stays with the work after a refused posting, saved counts and a validated inventory`, async ({ page, openApp, host }) => {
    const token = await adminToken(host);
    const warehouse = await saveRecord(host, token, 'warehouses', { name: 'Central', code: 'CEN' });
    const product = await saveRecord(host, token, 'products', { sku: 'THE-01', name: 'Thé vert', unit_id: 'piece' });
    await postToday(host, token, { kind: 'entry', warehouse, reason: 'receipt', lines: [{ product_id: product, quantity: 4000, unit_cost: 100 }], requestId: 'e2e-focus-1' });
    await openAsAdmin(page, openApp, language);

    await page.getByRole('button', { name: t.inventories, exact: true }).click();
    await page.getByRole('button', { name: t.newInventory, exact: true }).click();
    await page.locator('form select[name="warehouse_id"]').selectOption(warehouse);
    await page.locator('form').getByRole('button', { name: t.newInventory, exact: true }).click();
    await page.getByLabel(`${t.counted} THE-01`).fill('5');
    await page.getByRole('button', { name: t.saveCounts }).click();
    await page.getByRole('status').filter({ hasText: t.saved }).waitFor();
    await page.waitForTimeout(300);
    assert.deepEqual(await focused(page), { text: t.saveCounts, inDialog: false, body: false }, 'after saving the counts');

    await page.getByRole('button', { name: t.validateInventory }).click();
    await page.getByRole('dialog').getByRole('button', { name: t.confirm, exact: true }).click();
    await page.getByRole('status').filter({ hasText: t.posted }).waitFor();
    await page.waitForTimeout(300);
    assert.deepEqual(await focused(page), { text: t.newInventory, inDialog: false, body: false }, 'after validating the inventory');

    await page.getByRole('button', { name: t.exits, exact: true }).click();
    await page.getByRole('button', { name: t.new, exact: true }).click();
    await page.locator('select[name="warehouse_id"]').selectOption(warehouse);
    await page.getByLabel(t.product, { exact: true }).focus();
    await page.getByLabel(t.product, { exact: true }).selectOption(product);
    await page.getByLabel(t.quantity, { exact: true }).fill('99');
    await page.getByRole('button', { name: t.validateExit }).click();
    await page.getByRole('dialog').getByRole('button', { name: t.confirm, exact: true }).click();
    await page.getByRole('alert').filter({ hasText: t.negativeStock }).waitFor();
    await page.waitForTimeout(300);
    const afterRefusal = await focused(page);
    assert.ok(afterRefusal.inDialog, `after the refused posting the focus is on ${JSON.stringify(afterRefusal)}`);
  });
}

for (const language of ['fr', 'ar']) {
  test(`[${language}] the counts beside the table titles of the dashboard keep their number on their line at 1366 × 800`, async ({ page, openApp, host }) => {
    await adminToken(host);
    await openAsAdmin(page, openApp, language);
    const counts = page.locator('.data-surface-count');
    await counts.last().waitFor();
    const lines = await counts.evaluateAll((elements) =>
      elements.map((element) => {
        const range = document.createRange();
        range.selectNodeContents(element);
        return { text: element.textContent, lines: new Set([...range.getClientRects()].map((box) => Math.round(box.top))).size };
      }),
    );
    assert.ok(lines.length >= 4, 'the dashboard shows its tables');
    assert.deepEqual(lines.filter((count) => count.lines > 1), []);
  });
}
