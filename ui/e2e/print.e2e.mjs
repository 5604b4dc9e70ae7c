// Print preview and PDF from the three screens that print, in both languages:
// the preview shows the screen's table as the back end built it, closing it
// gives the focus back to the button that opened it, and "Save as PDF" hands
// the document command the path chosen in the save dialog; Escape closes the
// preview wherever the focus went inside it; a report answered after its user
// signed out does nothing. The test host records the document command instead
// of opening a window (README.md).
import assert from 'node:assert/strict';
import { ADMIN, adminToken } from './administrator.mjs';
import { test } from './harness.mjs';
import { postToday, saveRecord } from './seed.mjs';

const labels = {
  fr: {
    signIn: 'Connexion',
    landing: 'Tableau de bord',
    inventory: 'Inventaires',
    stock: 'État du stock',
    userMenu: 'Menu du compte',
    documents: 'Documents de stock',
    entry: 'Entrées',
    open: 'Ouvrir',
    preview: 'Aperçu',
    previewTitle: 'Aperçu avant impression',
    close: 'Fermer',
    pdf: 'Enregistrer en PDF',
    pdfSaved: 'PDF enregistré',
    print: 'Imprimer',
    logout: 'Déconnexion',
    expected: 'Stock attendu',
    unitCost: 'Coût unitaire (MAD)',
    name: 'Nom',
  },
  ar: {
    signIn: 'تسجيل الدخول',
    landing: 'لوحة القيادة',
    inventory: 'الجرد',
    stock: 'حالة المخزون',
    userMenu: 'قائمة الحساب',
    documents: 'مستندات المخزون',
    entry: 'إدخالات المخزون',
    open: 'فتح',
    preview: 'معاينة',
    previewTitle: 'معاينة قبل الطباعة',
    close: 'إغلاق',
    pdf: 'حفظ بصيغة PDF',
    pdfSaved: 'تم حفظ ملف PDF',
    print: 'طباعة',
    logout: 'تسجيل الخروج',
    expected: 'المخزون المتوقع',
    unitCost: 'تكلفة الوحدة (درهم)',
    name: 'الاسم',
  },
};

const today = () => new Intl.DateTimeFormat('en-CA', { timeZone: 'Africa/Casablanca' }).format(new Date());

/** A warehouse holding 4 units of one product, received by one entry. */
async function seedStock(host) {
  const token = await adminToken(host);
  const warehouse = await saveRecord(host, token, 'warehouses', { name: 'Central', code: 'CEN' });
  const product = await saveRecord(host, token, 'products', { sku: 'THE-01', name: 'Thé vert', unit_id: 'piece', purchase_price: 1250 });
  const lines = [{ product_id: product, quantity: 4000, unit_cost: 1250 }];
  const entry = await postToday(host, token, { kind: 'entry', warehouse, reason: 'receipt', lines, requestId: 'e2e-print-entry' });
  return { token, warehouse, product, entry };
}

const screens = [
  {
    name: 'the inventory count sheet',
    async seed(host) {
      const { token, warehouse, product } = await seedStock(host);
      const created = await host.request('inventory.create', { reference: '', category_id: '', warehouse_id: warehouse, date: today(), notes: '' }, token);
      assert.ok(created.ok, created.err);
      const { ok: list } = await host.request('inventory.list', {}, token);
      const { id, reference } = list.find((row) => row.id === created.ok.id);
      const counted = await host.request('inventory.count', { id, lines: [{ product_id: product, counted: 3500 }] }, token);
      assert.ok(counted.ok, counted.err);
      return reference;
    },
    async open(page, text) {
      await page.getByRole('button', { name: text.inventory, exact: true }).click();
      await page.getByRole('button', { name: text.open, exact: true }).click();
    },
    header: (text) => text.expected,
    title: (text, reference) => `${text.inventory} · ${reference}`,
    fileName: (reference) => `Inventaire_${reference}.pdf`,
    closeWith: 'button',
  },
  {
    name: 'a stock document',
    async seed(host) {
      return (await seedStock(host)).entry.reference;
    },
    async open(page, text, reference) {
      await page.getByRole('button', { name: new RegExp(`^${text.userMenu}`) }).click();
      await page.getByRole('menuitem', { name: text.documents }).click();
      await page.getByRole('button', { name: `${text.open} ${reference}` }).click();
    },
    header: (text) => text.unitCost,
    title: (text, reference) => `${text.entry} · ${reference}`,
    fileName: (reference) => `Entree_${reference}.pdf`,
    closeWith: 'Escape',
  },
  {
    name: 'the stock report',
    async seed(host) {
      await seedStock(host);
      return '';
    },
    async open(page, text) {
      await page.getByRole('button', { name: text.stock, exact: true }).click();
      await page.locator('table.data-table').getByText('Thé vert').waitFor();
    },
    header: (text) => text.name,
    title: (text) => text.stock,
    // The date is the page's own: this chromium's time-zone data puts
    // Casablanca at UTC+0 in winter, a day behind the engine from 23:00 UTC
    // (the real window's WebKit agrees with the engine).
    fileName: (reference, pageToday) => `Etat_Stock_${pageToday}.pdf`,
    closeWith: 'Escape',
  },
];

async function openIn(page, openApp, language) {
  await openApp();
  await page.evaluate((value) => localStorage.setItem('depotone.language', value), language);
  await page.reload();
}

async function signInIn(page, openApp, language) {
  const text = labels[language];
  await openIn(page, openApp, language);
  await signInAs(page, text, ADMIN.username);
  await page.getByRole('heading', { level: 1, name: text.landing }).waitFor();
}

for (const screen of screens) {
  for (const language of ['fr', 'ar']) {
    test(`[${language}] ${screen.name}: the preview shows its table, gives the focus back when closed, and the PDF goes to the chosen path`, async ({ page, openApp, host }) => {
      const text = labels[language];
      const reference = await screen.seed(host);
      await signInIn(page, openApp, language);
      await screen.open(page, text, reference);

      await page.getByRole('button', { name: text.preview, exact: true }).click();
      const dialog = page.getByRole('dialog', { name: text.previewTitle });
      const printed = dialog.frameLocator('iframe');
      await printed.locator('td').filter({ hasText: 'Thé vert' }).waitFor();
      await printed.locator('th').filter({ hasText: screen.header(text) }).first().waitFor();
      assert.equal(await printed.locator('h1').innerText(), screen.title(text, reference));
      assert.equal(await printed.locator('html').getAttribute('dir'), language === 'ar' ? 'rtl' : 'ltr');
      assert.equal(await dialog.locator('iframe').getAttribute('sandbox'), '');
      if (screen.closeWith === 'Escape') await page.keyboard.press('Escape');
      else await dialog.getByRole('button', { name: text.close }).click();
      await dialog.waitFor({ state: 'detached' });
      const focused = await page.evaluate(() => document.activeElement?.textContent?.trim() ?? '');
      assert.equal(focused, text.preview, 'the focus is back on the button that opened the preview');

      const chosen = `/tmp/depotone-e2e-print/${language}-document.pdf`;
      await host.setDialogQueue([chosen, { ok: true }]);
      await page.getByRole('button', { name: text.pdf, exact: true }).click();
      await page.getByRole('status').filter({ hasText: text.pdfSaved }).waitFor();
      const [save, job] = await host.dialogLog();
      assert.equal(save.cmd, 'plugin:dialog|save');
      const pageToday = await page.evaluate(() =>
        new Intl.DateTimeFormat('en-CA', { timeZone: 'Africa/Casablanca' }).format(new Date()));
      assert.equal(save.args.options.defaultPath, screen.fileName(reference, pageToday));
      assert.equal(job.cmd, 'stock_document');
      assert.equal(job.args.action, 'pdf');
      assert.equal(typeof job.args.token, 'string');
      assert.equal(job.args.args.path, chosen);
      assert.equal(job.args.args.language, language);
      assert.equal(job.args.args.title, screen.title(text, reference));
      assert.ok(job.args.args.rows.some((row) => row.includes('Thé vert')));
      // The screen says what each column holds: the SKU is a code, the name text.
      const row = job.args.args.rows.find((cells) => cells.includes('Thé vert'));
      assert.equal(job.args.args.column_kinds.length, job.args.args.headers.length);
      assert.equal(job.args.args.column_kinds[row.indexOf('THE-01')], 'code');
      assert.equal(job.args.args.column_kinds[row.indexOf('Thé vert')], 'text');
    });
  }
}

// Keys pressed inside the previewed page never reach the interface (the frame
// runs no script): however the focus went there, Escape still closes.
const focusIntoThePage = [
  ['a click in the page', (dialog) => dialog.locator('iframe').click()],
  ['Tab from the close button', (dialog, page) => page.keyboard.press('Tab')],
  ['Shift+Tab from the close button', (dialog, page) => page.keyboard.press('Shift+Tab')],
  ['a click in the page, then Tab', async (dialog, page) => {
    await dialog.locator('iframe').click();
    await page.keyboard.press('Tab');
  }],
];

for (const language of ['fr', 'ar']) {
  test(`[${language}] Escape closes the preview wherever the focus went inside it`, async ({ page, openApp, host }) => {
    const text = labels[language];
    await seedStock(host);
    await signInIn(page, openApp, language);
    await screens[2].open(page, text);
    const dialog = page.getByRole('dialog', { name: text.previewTitle });
    const closed = {};
    for (const [how, move] of focusIntoThePage) {
      await page.getByRole('button', { name: text.preview, exact: true }).click();
      await dialog.frameLocator('iframe').locator('td').filter({ hasText: 'Thé vert' }).waitFor();
      await move(dialog, page);
      await page.keyboard.press('Escape');
      closed[how] = await dialog.waitFor({ state: 'detached', timeout: 2000 }).then(() => true, () => false);
      if (!closed[how]) await dialog.getByRole('button', { name: text.close }).click();
    }
    assert.deepEqual(closed, Object.fromEntries(focusIntoThePage.map(([how]) => [how, true])));
  });
}

// A print belongs to the session that asked for it. Its report, answered only
// after its user signed out, sends nothing more, opens nothing and says
// nothing: on the sign-in page, or in the session of the user who signed in
// meanwhile.
const lateReports = [
  ['preview', null],
  ['pdf', null],
  ['print', null],
  ['preview', 'karim'],
  ['pdf', 'karim'],
  ['print', 'karim'],
];
const roundName = (mode, next) => `${mode}, ${next ? `${next} signed in` : 'signed out'}`;

for (const language of ['fr', 'ar']) {
  test(`[${language}] a preview, PDF or print whose report answers after its user signed out does nothing, in the next user's session either`, async ({ page, openApp, host }) => {
    const text = labels[language];
    const { token } = await seedStock(host);
    await saveRecord(host, token, 'users', { username: 'karim', name: 'Karim', role_id: 'admin', password: ADMIN.password, active: 1 });
    await openIn(page, openApp, language);

    // The report of a print is asked of the engine at once; its answer reaches the page when the test lets it go.
    const heldReports = [];
    await page.route('**/__test/invoke', async (route) => {
      if (!(route.request().postData() ?? '').includes('"for_print":true')) return route.continue();
      const response = await route.fetch();
      heldReports.push(() => route.fulfill({ response }));
    });
    const sent = [];
    page.on('request', (request) => {
      if (request.url().endsWith('/__test/invoke')) sent.push(JSON.parse(request.postData() ?? '{}'));
    });

    const seen = {};
    for (const [mode, next] of lateReports) {
      const round = roundName(mode, next);
      const firstToken = await signInAs(page, text, ADMIN.username);
      await screens[2].open(page, text);
      await host.clearDialogLog();
      await page.getByRole('button', { name: text[mode], exact: true }).click();
      await waitUntil(() => heldReports.length === 1);
      await signOut(page, text);
      const sentBefore = sent.length;
      if (next) await signInAs(page, text, next);

      const answered = page.waitForResponse((response) => (response.request().postData() ?? '').includes('"for_print":true'));
      await heldReports.shift()();
      await answered;
      await page.waitForTimeout(1000);
      const later = sent.slice(sentBefore);
      seen[round] = {
        ofTheEndedSession: later.filter((request) => request.args?.token === firstToken).length,
        withoutSession: later.filter((request) => request.args?.token === null && !['auth.login', 'app.info'].includes(request.args.operation)).length,
        dialogsOrDocuments: (await host.dialogLog()).length,
        notices: await page.locator('.toast').allInnerTexts(),
        previews: await page.getByRole('dialog').count(),
        signedIn: await page.getByRole('button', { name: new RegExp(`^${text.userMenu}`) }).count(),
      };
      // A preview left open would stand in the way of the sign-out below.
      if (seen[round].previews) await page.keyboard.press('Escape');
      if (next) await signOut(page, text);
    }
    const nothing = (next) => ({ ofTheEndedSession: 0, withoutSession: 0, dialogsOrDocuments: 0, notices: [], previews: 0, signedIn: next ? 1 : 0 });
    assert.deepEqual(seen, Object.fromEntries(lateReports.map(([mode, next]) => [roundName(mode, next), nothing(next)])));
  });
}

/** Signs in from the sign-in page as the user (password of the administrator); answers the session's token. */
async function signInAs(page, text, username) {
  const login = page.waitForResponse((response) => (response.request().postData() ?? '').includes('"auth.login"'));
  await page.locator('input[name="username"]').fill(username);
  await page.locator('input[name="password"]').fill(ADMIN.password);
  await page.getByRole('button', { name: text.signIn }).click();
  const token = (await (await login).json()).ok.token;
  await page.getByRole('button', { name: new RegExp(`^${text.userMenu}`) }).waitFor();
  return token;
}

async function signOut(page, text) {
  await page.getByRole('button', { name: new RegExp(`^${text.userMenu}`) }).click();
  await page.getByRole('menuitem', { name: text.logout }).click();
  await page.getByRole('button', { name: text.signIn }).waitFor();
}

async function waitUntil(condition, timeoutMs = 10_000) {
  const end = Date.now() + timeoutMs;
  while (!condition()) {
    if (Date.now() > end) throw new Error('timed out');
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}
