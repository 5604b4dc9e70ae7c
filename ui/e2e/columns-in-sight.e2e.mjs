// The main tables at the window's own size (1366 × 800) with records as long as
// real ones: every column's header and cells inside the table's frame, none
// under the sticky actions column, codes, references, dates and figures on one
// line, ten ledger rows under its filters, and Latin names that keep their
// beginning on the Arabic page.
import assert from 'node:assert/strict';
import { adminToken, openAsAdmin } from './administrator.mjs';
import { test } from './harness.mjs';
import { LONG, seedInventory, seedLongData } from './long-data.mjs';

const texts = {
  fr: {
    products: 'Produits',
    stock: 'État du stock',
    entries: 'Entrées',
    inventories: 'Inventaires',
    movements: 'Mouvements',
    reports: 'Rapports',
    valuation: 'Valorisation du stock',
    open: 'Ouvrir',
    import: 'Importer',
  },
  ar: {
    products: 'المنتجات',
    stock: 'حالة المخزون',
    entries: 'إدخالات المخزون',
    inventories: 'الجرد',
    movements: 'الحركات',
    reports: 'التقارير',
    valuation: 'تقييم المخزون',
    open: 'فتح',
    import: 'استيراد',
  },
};

/** The controls of a row that do not sit level with the first one: they went to another line. */
const offTheRow = (elements) => {
  const first = elements[0].getBoundingClientRect();
  return elements
    .filter((element) => {
      const box = element.getBoundingClientRect();
      return box.top >= first.bottom || box.bottom <= first.top;
    })
    .map((element) => element.textContent.trim() || element.tagName);
};

/**
 * What is wrong with the tables on screen: per column, its header or one of the
 * first rows' cells outside the table's frame or under the actions column, or a
 * code, reference, date, figure or state broken over two lines.
 */
function tableFaults() {
  const faults = [];
  const oneLine = (cell) => {
    const bottoms = [];
    const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const range = document.createRange();
      range.selectNodeContents(node);
      for (const box of range.getClientRects()) if (box.width > 0) bottoms.push(box.bottom);
    }
    return bottoms.length === 0 || Math.max(...bottoms) - Math.min(...bottoms) < 4;
  };
  for (const table of document.querySelectorAll('table.data-table')) {
    if (!table.offsetParent) continue;
    const frame = table.parentElement.getBoundingClientRect();
    const title = table.closest('section')?.querySelector('h2')?.textContent ?? 'table';
    if (frame.left < 0 || frame.right > window.innerWidth) faults.push(`${title}: frame outside the window`);
    const actions = table.querySelector('thead th.actions-column')?.getBoundingClientRect();
    const headers = [...table.querySelectorAll('thead th')];
    const rows = [...table.querySelectorAll('tbody tr')].slice(0, 3);
    headers.forEach((header, index) => {
      if (header.classList.contains('actions-column')) return;
      const column = `${title} / ${header.textContent.trim() || index}`;
      for (const element of [header, ...rows.map((row) => row.children[index])]) {
        if (!element) continue;
        const box = element.getBoundingClientRect();
        if (box.left < frame.left - 1 || box.right > frame.right + 1) faults.push(`${column}: outside the frame`);
        else if (actions && box.right > actions.left + 1 && box.left < actions.right - 1) faults.push(`${column}: under the actions`);
        else if (element.matches('td:is(.col-reference, .col-date, .col-figure, .col-badge)') && !oneLine(element)) faults.push(`${column}: on two lines`);
      }
    });
  }
  return [...new Set(faults)];
}

/** Waits until the shown tables hold rows, then lists their faults. */
async function faultsOnScreen(page) {
  await page.locator('table.data-table tbody td:not(.empty-cell):visible').first().waitFor();
  // Loads wait 250 ms after a change; let the last one land.
  await page.waitForTimeout(400);
  return page.evaluate(tableFaults);
}

for (const language of ['fr', 'ar']) {
  const t = texts[language];

  test(`[${language}] every column of the main tables is in sight at 1366 × 800 with long records`, async ({ page, openApp, host }) => {
    const token = await adminToken(host);
    const seeded = await seedLongData(host, token);
    await seedInventory(host, token, seeded);
    await openAsAdmin(page, openApp, language);
    const sidebar = (name) => page.locator('.sidebar-link').filter({ hasText: new RegExp(`^${name}$`) }).click();
    const seen = {};

    seen.dashboard = await faultsOnScreen(page);

    await sidebar(t.products);
    seen.products = await faultsOnScreen(page);
    // A Latin name keeps its beginning on the Arabic page: it reads left to right.
    const name = page.getByRole('button', { name: seeded.products[0].name, exact: true });
    const direction = await name.evaluate((element) => getComputedStyle(element.firstElementChild ?? element).direction);
    seen.latinName = direction === 'ltr' ? [] : [`reads ${direction}`];
    await name.click();
    await page.locator('.entity-detail table.data-table').first().waitFor();
    seen.productDetail = await faultsOnScreen(page);
    // The code stays on one line, and the stock value keeps its currency beside the figure.
    const onOneLine = (element) => {
      const range = document.createRange();
      range.selectNodeContents(element);
      return new Set([...range.getClientRects()].map((box) => Math.round(box.bottom))).size === 1 && element.scrollWidth <= element.clientWidth;
    };
    seen.detailSku = (await page.locator('.detail-fields').getByText(LONG.sku).evaluate(onOneLine)) ? [] : ['cut or broken'];
    seen.detailValue = (await page.locator('.detail-metrics .metric-value').first().evaluate(onOneLine)) ? [] : ['amount and currency apart'];

    await sidebar(t.stock);
    seen.stock = await faultsOnScreen(page);

    await sidebar(t.reports);
    await page.getByRole('button', { name: new RegExp(`^${t.valuation}`) }).click();
    seen.valuation = await faultsOnScreen(page);

    await sidebar(t.movements);
    seen.ledger = await faultsOnScreen(page);
    const rowsInSight = await page.evaluate(() => {
      window.scrollTo(0, 0);
      return [...document.querySelectorAll('table.data-table tbody tr')].filter((row) => row.getBoundingClientRect().bottom <= window.innerHeight).length;
    });
    seen.ledgerRowsInSight = rowsInSight >= 10 ? [] : [`${rowsInSight} rows under the filters`];

    await sidebar(t.entries);
    await page.getByRole('button', { name: `${t.open} ${seeded.entry.reference}` }).click();
    await page.locator('.document-card table.data-table').waitFor();
    seen.documentLines = await faultsOnScreen(page);

    await sidebar(t.inventories);
    await page.locator('table.data-table tbody tr').first().getByRole('button', { name: t.open }).click();
    await page.locator('table.inventory-lines').waitFor();
    seen.counting = await faultsOnScreen(page);

    assert.deepEqual(
      Object.entries(seen).filter(([, faults]) => faults.length > 0),
      [],
    );
  });
}

for (const language of ['fr', 'ar']) {
  const t = texts[language];

  test(`[${language}] the product filters, the bulk changes and the import controls keep one row each at 1366 px with long names`, async ({ page, openApp, host }) => {
    await seedLongData(host, await adminToken(host));
    await openAsAdmin(page, openApp, language);
    await page.locator('.sidebar-link').filter({ hasText: new RegExp(`^${t.products}$`) }).click();
    await page.locator('table.data-table tbody td:not(.empty-cell)').first().waitFor();
    const rows = {};
    rows.filters = await page.locator('.catalogue-filters > *').evaluateAll(offTheRow);

    const boxes = page.locator('table.data-table tbody input[type="checkbox"]');
    await boxes.nth(0).check();
    await boxes.nth(1).check();
    rows.bulkChanges = await page.locator('.bulk-toolbar > *:not([role="dialog"])').evaluateAll(offTheRow);

    await page.getByRole('button', { name: t.import, exact: true }).click();
    await page.locator('input[type="file"]').setInputFiles({
      name: 'Catalogue-produits-fournisseur-principal-2026.csv',
      mimeType: 'text/csv',
      buffer: Buffer.from('sku;name\nA;B\n'),
    });
    await page.locator('.import-file-name').waitFor();
    rows.importControls = await page.locator('.import-controls > button').evaluateAll(offTheRow);
    assert.deepEqual(rows, { filters: [], bulkChanges: [], importControls: [] });
  });
}

for (const language of ['fr', 'ar']) {
  const t = texts[language];

  test(`[${language}] a document's date and external reference stay on one line at every window width`, async ({ page, openApp, host }) => {
    const seeded = await seedLongData(host, await adminToken(host));
    await openAsAdmin(page, openApp, language);
    await page.locator('.sidebar-link').filter({ hasText: new RegExp(`^${t.entries}$`) }).click();
    await page.getByRole('button', { name: `${t.open} ${seeded.entry.reference}` }).click();
    const facts = page.locator('.document-card .document-facts').first();
    await facts.getByText('BL-2026-CASABLANCA-000123').waitFor();
    // The facts line wraps somewhere as the window narrows; never inside a date or a reference.
    const broken = [];
    for (let width = 1366; width >= 1100; width -= 6) {
      await page.setViewportSize({ width, height: 800 });
      const cut = await facts.evaluate((line) =>
        [...line.querySelectorAll('bdi')]
          .filter((value) => /\d/.test(value.textContent))
          .filter((value) => new Set([...value.getClientRects()].map((box) => Math.round(box.top))).size > 1 || value.scrollWidth > value.clientWidth + 1)
          .map((value) => value.textContent),
      );
      if (cut.length > 0) broken.push(`${width}: ${cut.join(', ')}`);
    }
    assert.deepEqual(broken, []);
  });
}
