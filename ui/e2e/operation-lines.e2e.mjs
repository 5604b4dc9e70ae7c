// A document of many lines built with the scanner, then one line chosen with
// the keyboard alone, in French and Arabic: each line keeps its product and
// the posted document holds what the lines show.
import assert from 'node:assert/strict';
import { adminToken, openAsAdmin } from './administrator.mjs';
import { test } from './harness.mjs';
import { saveRecord } from './seed.mjs';

const texts = {
  fr: { entries: 'Entrées', new: 'Nouveau', product: 'Produit', quantity: 'Quantité', addLine: 'Ajouter une ligne', validate: 'Valider l’entrée', confirm: 'Confirmer', posted: 'Document validé' },
  ar: { entries: 'إدخالات المخزون', new: 'جديد', product: 'المنتج', quantity: 'الكمية', addLine: 'إضافة سطر', validate: 'اعتماد الإدخال', confirm: 'تأكيد', posted: 'تم اعتماد المستند' },
};

const SCANNED = 30;
const names = ['Café arabica moulu paquet de 1 kg qualité ', 'زيت زيتون بكر ممتاز قارورة زجاجية سعة لتر '];
// 47 letters: a real-looking name and a five-digit number.
const productName = (index) => `${names[index % names.length].slice(0, 41)} ${String(index).padStart(5, '0')}`;

for (const language of ['fr', 'ar']) {
  const t = texts[language];

  test(`[${language}] a line of a scanned document is chosen with the keyboard alone and every line keeps its product`, async ({ page, openApp, host }) => {
    const token = await adminToken(host);
    const warehouse = await saveRecord(host, token, 'warehouses', { name: 'Dépôt central de Casablanca', code: 'CASA-01' });
    const products = [];
    for (let index = 0; index < SCANNED + 5; index++) {
      const sku = `SKU-${String(index).padStart(4, '0')}`;
      const barcode = `6119${String(index).padStart(9, '0')}`;
      products.push({ id: await saveRecord(host, token, 'products', { sku, barcode, name: productName(index), unit_id: 'piece' }), sku, barcode });
    }
    await openAsAdmin(page, openApp, language);
    await page.getByRole('button', { name: t.entries, exact: true }).click();
    await page.getByRole('button', { name: t.new, exact: true }).click();
    await page.locator('select[name="warehouse_id"]').selectOption(warehouse);

    const scanner = page.locator('input[name="scan"]');
    for (const [index, product] of products.slice(0, SCANNED).entries()) {
      await scanner.fill(product.barcode);
      await scanner.press('Enter');
      await page.getByLabel(`${t.product} ${index + 1}`, { exact: true }).waitFor();
    }

    // From "add a line", back through the new line's remove button, cost and quantity to its product.
    const added = SCANNED + 1;
    await page.getByRole('button', { name: t.addLine, exact: true }).click();
    for (let step = 0; step < 4; step++) await page.keyboard.press('Shift+Tab');
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), `${t.product} ${added}`);
    const chosen = products[SCANNED + 2];
    await page.keyboard.press('ArrowDown');
    await page.keyboard.type(chosen.sku);
    await page.keyboard.press('Tab');
    await page.keyboard.type('3');

    const select = (line) => page.getByLabel(`${t.product} ${line}`, { exact: true });
    const shownProduct = (line) => select(line).evaluate((element) => element.selectedOptions[0]?.textContent ?? '');
    assert.equal(await select(added).inputValue(), chosen.id);
    assert.equal(await shownProduct(added), `${chosen.sku} · ${productName(SCANNED + 2)}`);
    assert.equal(await page.getByLabel(`${t.quantity} ${added}`, { exact: true }).inputValue(), '3');
    for (const line of [1, 2, SCANNED]) {
      assert.equal(await select(line).inputValue(), products[line - 1].id);
      assert.equal(await shownProduct(line), `${products[line - 1].sku} · ${productName(line - 1)}`);
    }

    await page.getByRole('button', { name: t.validate }).click();
    await page.getByRole('dialog').getByRole('button', { name: t.confirm }).click();
    await page.getByRole('status').filter({ hasText: t.posted }).waitFor();
    const stock = async (product) =>
      (await host.request('commercial.stock', { warehouse_id: warehouse, product_id: product.id, limit: 1 }, token)).ok.rows[0]?.quantity;
    assert.equal(await stock(chosen), 3000);
    assert.equal(await stock(products[0]), 1000);
    assert.equal(await stock(products[SCANNED - 1]), 1000);
  });
}
