// No English on French and Arabic pages: every page of the sidebar and the
// account menu, and the forms sent empty or with refused values, show only
// the interface's own texts, the fields' validation messages included.
import assert from 'node:assert/strict';
import { ADMIN, useLanguage } from './administrator.mjs';
import { test } from './harness.mjs';
import { saveRecord } from './seed.mjs';

const texts = {
  fr: {
    setup: 'Créer l’administrateur',
    dashboard: 'Tableau de bord',
    products: 'Produits',
    newProduct: 'Nouveau produit',
    save: 'Enregistrer',
    entries: 'Entrées',
    new: 'Nouveau',
    validateEntry: 'Valider l’entrée',
    inventories: 'Inventaires',
    newInventory: 'Nouvel inventaire',
    suppliers: 'Fournisseurs',
    newSupplier: 'Nouveau fournisseur',
    users: 'Utilisateurs',
    movements: 'Mouvements',
    filters: /^Filtres/,
    from: 'Du',
    required: 'Ce champ est obligatoire.',
  },
  ar: {
    setup: 'إنشاء المسؤول',
    dashboard: 'لوحة القيادة',
    products: 'المنتجات',
    newProduct: 'منتج جديد',
    save: 'حفظ',
    entries: 'إدخالات المخزون',
    new: 'جديد',
    validateEntry: 'اعتماد الإدخال',
    inventories: 'الجرد',
    newInventory: 'جرد جديد',
    suppliers: 'الموردون',
    newSupplier: 'مورد جديد',
    users: 'المستخدمون',
    movements: 'الحركات',
    filters: /^المرشحات/,
    from: 'من',
    required: 'هذا الحقل مطلوب.',
  },
};

// Words of the web engine's own messages and of untranslated interface texts,
// none of which is French: "Please fill out this field.", "Select an item in
// the list.", "Please lengthen this text…", "Please include an '@'…".
const ENGLISH = [
  'the', 'this', 'that', 'please', 'fill', 'field', 'item', 'list', 'select', 'lengthen', 'characters', 'currently',
  'include', 'missing', 'enter', 'match', 'requested', 'format', 'value', 'invalid', 'required', 'loading', 'cancel',
  'close', 'error', 'save', 'submit', 'search', 'previous', 'next', 'choose', 'chosen', 'file', 'and', 'of', 'is',
  'are', 'with', 'your', 'must', 'yes', 'edit', 'delete', 'back', 'data', 'undefined', 'null', 'object',
];

/**
 * What a user can read on the page: its text, the options of its lists, the
 * placeholders, tooltips and accessible labels, and the validation message of
 * every field. Answers the texts holding an English word or a raw key.
 */
function englishOn(page) {
  return page.evaluate((words) => {
    const english = new Set(words);
    const rawKey = /\b[a-z]+(?:\.[a-z][A-Za-z]*)+\b/;
    const seen = [document.body.innerText];
    for (const option of document.querySelectorAll('option')) seen.push(option.text);
    for (const element of document.querySelectorAll('[placeholder], [title], [aria-label], [alt]'))
      seen.push(element.getAttribute('placeholder'), element.getAttribute('title'), element.getAttribute('aria-label'), element.getAttribute('alt'));
    for (const field of document.querySelectorAll('input, select, textarea')) seen.push(field.validationMessage);
    const found = new Set();
    for (const text of seen) {
      if (!text) continue;
      for (const line of text.split('\n'))
        if (rawKey.test(line) || line.split(/[^\p{L}]+/u).some((word) => english.has(word.toLowerCase()))) found.add(line.trim());
    }
    return [...found];
  }, ENGLISH);
}

async function expectNoEnglish(page, where) {
  assert.deepEqual(await englishOn(page), [], where);
}

/** The loads of a page wait 250 ms after a change; leave them time to answer. */
const settle = (page) => page.waitForTimeout(700);

for (const language of ['fr', 'ar']) {
  const t = texts[language];

  test(`[${language}] no text on the pages, in the forms or in their validation messages is English`, async ({ page, openApp, host }) => {
    await page.setViewportSize({ width: 1366, height: 800 });
    await useLanguage(page, language);
    await openApp();

    // The first-run form sent empty.
    await page.getByRole('button', { name: t.setup }).click();
    await expectNoEnglish(page, 'first-run form');
    assert.equal(await page.getByText(t.required).count(), 3, 'each empty field of the first-run form explains itself');
    await page.locator('input[name="name"]').fill(ADMIN.name);
    await page.locator('input[name="username"]').fill(ADMIN.username);
    await page.locator('input[name="password"]').fill(ADMIN.password);
    await page.getByRole('button', { name: t.setup }).click();
    await page.getByRole('heading', { level: 1, name: t.dashboard }).waitFor();
    const login = await host.request('auth.login', { username: ADMIN.username, password: ADMIN.password });
    const warehouse = await saveRecord(host, login.ok.token, 'warehouses', { name: 'Dépôt central', code: 'CEN' });
    await saveRecord(host, login.ok.token, 'products', { sku: 'CAFE-01', name: 'Café moulu', unit_id: 'piece', default_warehouse_id: warehouse });

    // Every page of the sidebar and of the account menu.
    const links = page.locator('.sidebar-link');
    for (let index = 0; index < (await links.count()); index++) {
      await links.nth(index).click();
      await settle(page);
      await expectNoEnglish(page, `sidebar page ${index + 1}`);
    }
    const menuEntries = await page.locator('.account-button').click().then(() => page.getByRole('menuitem').count());
    for (let index = 0; index < menuEntries - 1; index++) {
      if (index > 0) await page.locator('.account-button').click();
      await page.getByRole('menuitem').nth(index).click();
      await settle(page);
      await expectNoEnglish(page, `account menu page ${index + 1}`);
    }

    // Forms sent empty, or with an e-mail address and a password the fields refuse.
    await page.getByRole('button', { name: t.products, exact: true }).click();
    await page.getByRole('button', { name: t.newProduct }).first().click();
    await page.getByRole('button', { name: t.save, exact: true }).click();
    await expectNoEnglish(page, 'empty product form');

    await page.getByRole('button', { name: t.entries, exact: true }).click();
    await page.getByRole('button', { name: t.new, exact: true }).click();
    await page.locator('select[name="warehouse_id"]').selectOption('');
    await page.getByRole('button', { name: t.validateEntry }).click();
    assert.ok(await page.getByText(t.required).count() > 0, 'the empty warehouse explains itself');
    await expectNoEnglish(page, 'empty entry form');

    await page.getByRole('button', { name: t.inventories, exact: true }).click();
    await page.getByRole('button', { name: t.newInventory, exact: true }).click();
    await page.locator('form select[name="warehouse_id"]').selectOption('');
    await page.locator('form').getByRole('button', { name: t.newInventory, exact: true }).click();
    await expectNoEnglish(page, 'empty inventory form');

    await page.getByRole('button', { name: t.suppliers, exact: true }).click();
    await page.getByRole('button', { name: t.newSupplier }).first().click();
    await page.locator('input[name="name"]').fill('Atlas Distribution');
    await page.locator('input[name="email"]').fill('contact-atlas');
    await page.getByRole('button', { name: t.save, exact: true }).click();
    await expectNoEnglish(page, 'supplier form with a refused e-mail address');

    await page.getByRole('button', { name: t.users, exact: true }).click();
    await page.getByRole('button', { name: t.new, exact: true }).click();
    await page.locator('input[name="username"]').fill('karim');
    await page.locator('input[name="name"]').fill('Karim');
    await page.locator('input[name="password"]').fill('court');
    await page.getByRole('button', { name: t.save, exact: true }).click();
    await expectNoEnglish(page, 'user form with a short password');

    await page.getByRole('button', { name: t.movements, exact: true }).click();
    await page.getByRole('button', { name: t.filters }).click();
    await page.getByLabel(t.from, { exact: true }).fill('31/02/2026');
    await settle(page);
    await expectNoEnglish(page, 'a date filter that names no date');
  });
}
