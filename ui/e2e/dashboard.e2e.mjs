// The dashboard against the real back end: an entry of the month shows in its
// figures and tables, a tile leads to its page, and a stock value of 15 digits
// is whole in every value tile.
import assert from 'node:assert/strict';
import { adminToken, openAsAdmin, signInAsAdmin } from './administrator.mjs';
import { test } from './harness.mjs';
import { postToday, saveRecord } from './seed.mjs';

test('[fr] the month’s entry shows in the figures and the tiles lead to their pages', async ({ page, openApp, host }) => {
  const token = await adminToken(host);
  const warehouse = await saveRecord(host, token, 'warehouses', { name: 'Central', code: 'CEN' });
  const tea = await saveRecord(host, token, 'products', { sku: 'THE-01', name: 'Thé vert', unit_id: 'piece', purchase_price: 1250, minimum_stock: 5000 });
  await saveRecord(host, token, 'products', { sku: 'CAF-02', name: 'Café moulu', unit_id: 'piece', purchase_price: 2000 });
  const lines = [{ product_id: tea, quantity: 3000, unit_cost: 1250 }];
  const posted = await postToday(host, token, { kind: 'entry', warehouse, reason: 'receipt', lines, requestId: 'e2e-dashboard-1' });

  await openApp();
  await signInAsAdmin(page);
  const tile = (label) => page.locator('.dashboard-tile').filter({ hasText: label });
  // 3 units at 12,50 MAD; the tea is under its minimum, the coffee out of stock.
  await tile('Valeur indicative du stock').getByText('37,50 MAD').waitFor();
  assert.equal((await tile('Entrées du mois').locator('.metric-value').innerText()).trim(), '1');
  assert.equal((await tile('Rupture').locator('.metric-value').innerText()).trim(), '1');
  assert.equal((await tile('Sous seuil').locator('.metric-value').innerText()).trim(), '2');
  await page.getByRole('row').filter({ hasText: posted.reference }).waitFor();
  await page.getByRole('button', { name: 'Voir les stocks faibles · 2' }).waitFor();

  await tile('Entrées du mois').click();
  await page.getByRole('heading', { level: 1, name: 'Documents de stock' }).waitFor();
  await page.getByRole('button', { name: `Ouvrir ${posted.reference}` }).waitFor();
});

/**
 * What is cut in the value tiles: content wider than the tile, a part or a
 * line of text outside its box, a figure broken over two lines, or a shown
 * amount that is not the whole one.
 */
function cutTiles([selector, amount]) {
  const faults = [];
  for (const tile of document.querySelectorAll(selector)) {
    if (!tile.textContent.includes('MAD')) continue;
    const box = tile.getBoundingClientRect();
    const outside = (rect) => rect.width > 0 && (rect.left < box.left - 1 || rect.right > box.right + 1 || rect.top < box.top - 1 || rect.bottom > box.bottom + 1);
    if (tile.scrollWidth > tile.clientWidth + 1) faults.push(`content ${tile.scrollWidth} px wide in ${tile.clientWidth} px`);
    for (const part of tile.querySelectorAll('*')) if (outside(part.getBoundingClientRect())) faults.push(`${part.tagName}.${part.className} outside`);
    const walker = document.createTreeWalker(tile, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const range = document.createRange();
      range.selectNodeContents(node);
      if ([...range.getClientRects()].some(outside)) faults.push(`"${node.textContent}" outside`);
    }
    const value = tile.querySelector('.metric-value');
    const figure = amount.split(' ')[0];
    const holder = [...value.querySelectorAll('*'), value].flatMap((element) => [...element.childNodes]).find((node) => node.nodeType === Node.TEXT_NODE && node.textContent.includes(figure));
    if (!holder) faults.push(`the figure ${figure} is not one piece`);
    else {
      const range = document.createRange();
      range.setStart(holder, holder.textContent.indexOf(figure));
      range.setEnd(holder, holder.textContent.indexOf(figure) + figure.length);
      if (new Set([...range.getClientRects()].map((line) => Math.round(line.top))).size !== 1) faults.push('the figure is broken');
    }
    if (value.textContent.replace(/\s+/g, ' ').trim() !== amount) faults.push(`reads "${value.textContent}"`);
  }
  return faults;
}

const tileTexts = {
  fr: { stock: 'État du stock', products: 'Produits', valuation: 'Valeur indicative du stock' },
  ar: { stock: 'حالة المخزون', products: 'المنتجات', valuation: 'قيمة المخزون التقديرية' },
};

// Stock values of 15 digits before the decimal comma, the first from a quantity with thousandths; quantity in thousandths, price in centimes.
const largeValues = [
  { quantity: 90000003, price: 987654321098, amount: '888.888.918.617.829,63 MAD' },
  { quantity: 100000, price: 835962957056, amount: '835.962.957.056,00 MAD' },
];

for (const language of ['fr', 'ar']) {
  for (const { quantity, price, amount } of largeValues) {
    test(`[${language}] a stock value of ${amount} is whole in every value tile at 1366 × 800`, async ({ page, openApp, host }) => {
      const text = tileTexts[language];
      const token = await adminToken(host);
      const warehouse = await saveRecord(host, token, 'warehouses', { name: 'Central', code: 'CEN' });
      const product = await saveRecord(host, token, 'products', { sku: 'LUX-01', name: 'Article de luxe', unit_id: 'piece', purchase_price: price });
      await postToday(host, token, { kind: 'entry', warehouse, reason: 'receipt', lines: [{ product_id: product, quantity, unit_cost: price }], requestId: 'e2e-large-value' });

      await openAsAdmin(page, openApp, language);
      const cut = {};
      await page.locator('.dashboard-tile').filter({ hasText: text.valuation }).waitFor();
      cut.dashboard = await page.evaluate(cutTiles, ['.dashboard-tile', amount]);

      await page.locator('.sidebar-link').filter({ hasText: new RegExp(`^${text.stock}$`) }).click();
      await page.locator('.analysis-metrics .metric').filter({ hasText: 'MAD' }).waitFor();
      cut.stockSummary = await page.evaluate(cutTiles, ['.analysis-metrics .metric', amount]);

      await page.locator('.sidebar-link').filter({ hasText: new RegExp(`^${text.products}$`) }).click();
      await page.getByRole('button', { name: 'Article de luxe', exact: true }).click();
      await page.locator('.detail-metrics .metric').filter({ hasText: 'MAD' }).waitFor();
      cut.productDetail = await page.evaluate(cutTiles, ['.detail-metrics .metric', amount]);

      assert.deepEqual(cut, { dashboard: [], stockSummary: [], productDetail: [] });
    });
  }
}
