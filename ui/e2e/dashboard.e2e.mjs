// The dashboard against the real back end: an entry of the month shows in its
// figures and tables, and a tile leads to its page.
import assert from 'node:assert/strict';
import { adminToken, signInAsAdmin } from './administrator.mjs';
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
