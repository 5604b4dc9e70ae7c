// The alerts page against the real back end: the dashboard's shortcut opens it on the
// rows in alert, and the stock-state filter narrows them.
import { adminToken, signInAsAdmin } from './administrator.mjs';
import { test } from './harness.mjs';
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
