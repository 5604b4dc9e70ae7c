// Unsaved inventory counts are never lost without a question: leaving the page
// from the sidebar, signing out, the view's back button or closing the window
// while counts are typed asks first. Staying puts the user back in the field
// they were typing in, and the window's close button pressed while counts are
// being saved is carried out once the save settles.
import assert from 'node:assert/strict';
import { adminToken, openAsAdmin, signInAsAdmin } from './administrator.mjs';
import { test } from './harness.mjs';
import { postToday, saveRecord } from './seed.mjs';

const today = () => new Intl.DateTimeFormat('en-CA', { timeZone: 'Africa/Casablanca' }).format(new Date());

/** What the window shell does when its close button is pressed: it asks the page, which answers whether it takes the question. */
const pressWindowClose = (page) =>
  page.evaluate(() => !window.dispatchEvent(new Event('depotone.closeRequest', { cancelable: true })));
const windowCloses = async (host) => (await host.dialogLog()).filter((entry) => entry.cmd === 'window_close').length;

/** A warehouse holding one product, and a draft inventory of it. */
async function seedCounting(host) {
  const token = await adminToken(host);
  const warehouse = await saveRecord(host, token, 'warehouses', { name: 'Central', code: 'CEN' });
  const product = await saveRecord(host, token, 'products', { sku: 'THE-01', name: 'Thé vert', unit_id: 'piece' });
  await postToday(host, token, { kind: 'entry', warehouse, reason: 'receipt', lines: [{ product_id: product, quantity: 4000, unit_cost: 100 }], requestId: 'e2e-guard' });
  const created = await host.request('inventory.create', { reference: '', category_id: '', warehouse_id: warehouse, date: today(), notes: '' }, token);
  assert.ok(created.ok, created.err);
}

test('[fr] typed inventory counts ask before the sidebar, the sign-out, the back button or the window\'s close button leaves them', async ({ page, openApp, host }) => {
  await seedCounting(host);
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

const formTexts = {
  fr: {
    products: 'Produits',
    newProduct: 'Nouveau produit',
    productsBack: 'Retour aux produits',
    entries: 'Entrées',
    new: 'Nouveau',
    entriesBack: 'Retour aux entrées',
    inventories: 'Inventaires',
    open: 'Ouvrir',
    inventoriesBack: 'Retour aux inventaires',
    counted: 'Stock compté THE-01',
    saveCounts: 'Enregistrer les comptages',
    cancel: 'Annuler',
    question: 'Abandonner les modifications ?',
    stay: 'Continuer la saisie',
    discard: 'Abandonner',
  },
  ar: {
    products: 'المنتجات',
    newProduct: 'منتج جديد',
    productsBack: 'العودة إلى المنتجات',
    entries: 'إدخالات المخزون',
    new: 'جديد',
    entriesBack: 'العودة إلى الإدخالات',
    inventories: 'الجرد',
    open: 'فتح',
    inventoriesBack: 'العودة إلى قائمة الجرد',
    counted: 'الكمية المعدودة THE-01',
    saveCounts: 'حفظ نتائج العد',
    cancel: 'إلغاء',
    question: 'تجاهل التعديلات؟',
    stay: 'متابعة التعديل',
    discard: 'تجاهل',
  },
};

const sidebar = (page, name) => page.locator('.sidebar-link').filter({ hasText: new RegExp(`^${name}$`) }).click();

// Each form's own way out, with the field the user types in.
const formExits = [
  { form: 'product', page: 'products', opener: 'newProduct', field: (page) => page.locator('input[name="name"]'), value: 'Thé noir', exit: 'cancel' },
  { form: 'product', page: 'products', opener: 'newProduct', field: (page) => page.locator('input[name="name"]'), value: 'Thé noir', exit: 'productsBack' },
  { form: 'entry', page: 'entries', opener: 'new', field: (page) => page.locator('input[name="reference"]'), value: 'BL-77', exit: 'cancel' },
  { form: 'entry', page: 'entries', opener: 'new', field: (page) => page.locator('input[name="reference"]'), value: 'BL-77', exit: 'entriesBack' },
  { form: 'count', page: 'inventories', opener: 'open', field: (page, text) => page.getByLabel(text.counted), value: '3,5', exit: 'inventoriesBack' },
];

for (const language of ['fr', 'ar']) {
  const text = formTexts[language];

  test(`[${language}] staying after a form's own back or cancel button puts the user back in the field they were typing in`, async ({ page, openApp, host }) => {
    await seedCounting(host);
    await openAsAdmin(page, openApp, language);
    const question = page.getByRole('dialog', { name: text.question });
    const back = {};
    for (const { form, page: target, opener, field, value, exit } of formExits) {
      await sidebar(page, text[target]);
      await page.getByRole('button', { name: text[opener], exact: true }).first().click();
      const typed = field(page, text);
      await typed.fill(value);
      await page.getByRole('button', { name: text[exit], exact: true }).click();
      await question.getByRole('button', { name: text.stay }).click();
      await question.waitFor({ state: 'detached' });
      const handle = await typed.elementHandle();
      back[`${form} / ${text[exit]}`] = await page.waitForFunction((element) => element === document.activeElement, handle, { timeout: 2000 }).then(() => true, () => false);
      await page.getByRole('button', { name: text[exit], exact: true }).click();
      await question.getByRole('button', { name: text.discard }).click();
      await question.waitFor({ state: 'detached' });
    }
    assert.deepEqual(back, Object.fromEntries(formExits.map(({ form, exit }) => [`${form} / ${text[exit]}`, true])));
  });

  test(`[${language}] the window's close button pressed while counts are being saved is carried out once the save settles, and a second press closes at once`, async ({ page, openApp, host }) => {
    await seedCounting(host);
    // Saves of the counts wait here until the test lets them go.
    let hold = () => {};
    await page.route('**/__test/invoke', (route) => {
      if (route.request().postData()?.includes('"inventory.count"')) hold(route);
      else void route.continue();
    });
    await openAsAdmin(page, openApp, language);
    await sidebar(page, text.inventories);
    await page.getByRole('button', { name: text.open, exact: true }).click();
    const count = page.getByLabel(text.counted);
    const question = page.getByRole('dialog', { name: text.question });
    /** Types a count and presses save; answers the held request. */
    const saveHeld = async (value) => {
      await host.clearDialogLog();
      await count.fill(value);
      const held = new Promise((resolve) => {
        hold = resolve;
      });
      await page.getByRole('button', { name: text.saveCounts }).click();
      return held;
    };
    /** Whether the page asks the window to close within a few seconds. */
    const closeSent = () =>
      page
        .waitForResponse((response) => response.request().postData()?.includes('"cmd":"window_close"') ?? false, { timeout: 5000 })
        .then(() => true, () => false);
    const seen = {};

    // Saved: nothing is left to ask about, so the window closes.
    let save = await saveHeld('3,5');
    seen.keptWhileBusy = await pressWindowClose(page);
    seen.closedWhileBusy = await windowCloses(host);
    let closing = closeSent();
    await save.continue();
    seen.closedOnceSaved = await closing;

    // Refused: the counts are still unsaved, so the question comes first.
    save = await saveHeld('2');
    await pressWindowClose(page);
    await save.fulfill({ json: { err: 'STORAGE_ERROR' } });
    closing = closeSent();
    await question.getByRole('button', { name: text.discard }).click();
    seen.closedOnceDiscarded = await closing;

    // A save that never settles: the second press closes.
    save = await saveHeld('1');
    await pressWindowClose(page);
    closing = closeSent();
    await pressWindowClose(page);
    seen.closedOnSecondPress = await closing;
    await save.continue();

    seen.closes = await windowCloses(host);
    assert.deepEqual(seen, { keptWhileBusy: true, closedWhileBusy: 0, closedOnceSaved: true, closedOnceDiscarded: true, closedOnSecondPress: true, closes: 1 });
  });
}
