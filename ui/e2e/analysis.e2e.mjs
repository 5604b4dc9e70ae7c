// The analysis pages against the real back end: the dashboard's shortcut opens
// the alerts on the rows in alert, the stock-state filter narrows them, and the
// ledger's date filters ask for nothing while they name no date, and the
// movement detail keeps long codes whole.
import assert from 'node:assert/strict';
import { adminToken, openAsAdmin, signInAsAdmin, useLanguage } from './administrator.mjs';
import { test } from './harness.mjs';
import { seedLongData } from './long-data.mjs';
import { postToday, saveRecord } from './seed.mjs';

test('[fr] the alerts page lists the rows in alert and filters them by state', async ({ page, openApp, host }) => {
  const token = await adminToken(host);
  const warehouse = await saveRecord(host, token, 'warehouses', { name: 'Central', code: 'CEN' });
  const tea = await saveRecord(host, token, 'products', { sku: 'THE-01', name: 'Thé vert', unit_id: 'piece', purchase_price: 1250, minimum_stock: 5000 });
  await saveRecord(host, token, 'products', { sku: 'CAF-02', name: 'Café moulu', unit_id: 'piece', purchase_price: 2000 });
  const lines = [{ product_id: tea, quantity: 3000, unit_cost: 1250 }];
  await postToday(host, token, { kind: 'entry', warehouse, reason: 'receipt', lines, requestId: 'e2e-analysis-1' });

  await openApp();
  await signInAsAdmin(page);
  await page.getByRole('button', { name: 'Voir les stocks faibles · 2' }).click();
  const table = page.locator('table.data-table');
  await table.getByText('Thé vert').waitFor();
  await table.getByText('Café moulu').waitFor();

  await page.getByRole('button', { name: /^Filtres/ }).click();
  await page.getByLabel('État du stock', { exact: true }).selectOption('out');
  await table.getByText('Thé vert').waitFor({ state: 'detached' });
  await table.getByText('Café moulu').waitFor();
});

/** Records the arguments of every `commercial.report` the page sends. */
function recordReports(page) {
  const sent = [];
  page.on('request', (request) => {
    if (!request.url().endsWith('/__test/invoke')) return;
    const body = request.postDataJSON();
    if (body?.args?.operation === 'commercial.report') sent.push(body.args.args);
  });
  return sent;
}

const ledger = {
  fr: { movements: 'Mouvements', filters: /^Filtres/, from: 'Du', invalidDate: 'Date invalide.', empty: 'Aucun mouvement' },
  ar: { movements: 'الحركات', filters: /^المرشحات/, from: 'من', invalidDate: 'تاريخ غير صالح.', empty: 'لا توجد حركات' },
};

for (const language of ['fr', 'ar']) {
  const t = ledger[language];
  test(`[${language}] a ledger date filter that names no date is marked on its field and asks for nothing until it names one`, async ({ page, openApp, host }) => {
    await adminToken(host);
    await useLanguage(page, language);
    await openApp();
    await signInAsAdmin(page, language);
    await page.getByRole('button', { name: t.movements, exact: true }).click();
    const from = page.getByLabel(t.from, { exact: true });
    // The ledger's first load has answered.
    await page.getByText(t.empty, { exact: true }).waitFor();
    await page.getByRole('button', { name: t.filters }).click();
    const sent = recordReports(page);
    const explanation = page.locator('.form-error[role="alert"]', { hasText: t.invalidDate });

    // A whole date that does not exist is refused at once; a short year once the field is left.
    await from.fill('31/02/2026');
    await explanation.waitFor();
    assert.equal(await from.getAttribute('aria-invalid'), 'true');
    await from.fill('13/12/26');
    await page.waitForTimeout(400);
    assert.equal(await explanation.count(), 0);
    await from.press('Tab');
    await explanation.waitFor();
    await page.waitForTimeout(700);
    assert.deepEqual(sent, [], 'nothing asked while the field names no date');

    await from.fill('13/12/2026');
    await explanation.waitFor({ state: 'detached' });
    await page.waitForTimeout(700);
    assert.deepEqual(sent.map((args) => args.from), ['2026-12-13']);
  });
}

test('[fr] "Ouvrir" on a ledger row far down the page brings the movement detail into view with the focus, and closing it gives the focus back', async ({ page, openApp, host }) => {
  const token = await adminToken(host);
  const warehouse = await saveRecord(host, token, 'warehouses', { name: 'Central', code: 'CEN' });
  const lines = [];
  for (let index = 1; index <= 30; index++) {
    const product = await saveRecord(host, token, 'products', { sku: `ART-${index}`, name: `Article ${index}`, unit_id: 'piece' });
    lines.push({ product_id: product, quantity: 1000 * index, unit_cost: 100 });
  }
  await postToday(host, token, { kind: 'entry', warehouse, reason: 'receipt', lines, requestId: 'e2e-ledger-open' });

  await page.setViewportSize({ width: 1366, height: 800 });
  await openApp();
  await signInAsAdmin(page);
  await page.getByRole('button', { name: 'Mouvements', exact: true }).click();
  const open = page.locator('table.data-table').getByRole('button', { name: 'Ouvrir' });
  await open.nth(29).waitFor();
  await open.nth(29).scrollIntoViewIfNeeded();
  await open.nth(29).click();

  const detail = page.getByRole('region', { name: 'Détail du mouvement' });
  await detail.waitFor();
  const seen = await detail.evaluate((section) => {
    const box = section.getBoundingClientRect();
    return { top: box.top >= 0 && box.top < window.innerHeight, focused: section.contains(document.activeElement) };
  });
  assert.deepEqual(seen, { top: true, focused: true });

  await detail.getByRole('button', { name: 'Fermer' }).click();
  await detail.waitFor({ state: 'detached' });
  assert.ok(await open.nth(29).evaluate((button) => button === document.activeElement), 'the focus is back on the row that was opened');
});

const movementTexts = {
  fr: { movements: 'Mouvements', open: 'Ouvrir', detail: 'Détail du mouvement', close: 'Fermer' },
  ar: { movements: 'الحركات', open: 'فتح', detail: 'تفاصيل الحركة', close: 'إغلاق' },
};

for (const language of ['fr', 'ar']) {
  const t = movementTexts[language];
  test(`[${language}] the movement detail keeps a long hyphenated code whole on one line, cut at its end with its text as a tooltip`, async ({ page, openApp, host }) => {
    const seeded = await seedLongData(host, await adminToken(host));
    await openAsAdmin(page, openApp, language);
    await page.getByRole('button', { name: t.movements, exact: true }).click();
    const detail = page.getByRole('region', { name: t.detail });
    const seen = {};
    for (const product of seeded.products.slice(0, 2)) {
      await page.locator('table.data-table tbody tr').filter({ hasText: product.name }).first().getByRole('button', { name: t.open }).click();
      await detail.waitFor();
      seen[product.sku] = await detail.locator('dd').filter({ hasText: product.sku }).evaluate((field) => {
        const code = field.querySelector('[title]') ?? field.firstElementChild ?? field;
        const range = document.createRange();
        range.selectNodeContents(code);
        const panel = field.closest('section').getBoundingClientRect();
        const box = code.getBoundingClientRect();
        return {
          lines: new Set([...range.getClientRects()].filter((line) => line.width > 0).map((line) => Math.round(line.top))).size,
          tooltip: code.getAttribute('title'),
          inside: box.left >= panel.left - 1 && box.right <= panel.right + 1,
        };
      });
      await detail.getByRole('button', { name: t.close }).click();
      await detail.waitFor({ state: 'detached' });
    }
    assert.deepEqual(seen, Object.fromEntries(seeded.products.slice(0, 2).map(({ sku }) => [sku, { lines: 1, tooltip: sku, inside: true }])));
  });
}
