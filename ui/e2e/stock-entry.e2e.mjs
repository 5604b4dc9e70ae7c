// The entry form against the real back end: a product saved through the
// catalogue operations is received into a warehouse, and the stock it leaves
// is exactly what was typed.
import assert from 'node:assert/strict';
import { adminToken, signInAsAdmin } from './administrator.mjs';
import { test } from './harness.mjs';

async function save(host, token, entity, record) {
  const reply = await host.request('catalog.save', { entity, record }, token);
  assert.ok(reply.ok, `${entity}: ${reply.err}`);
  return reply.ok.id;
}

test('[fr] an entry posted in the form adds exactly the typed quantity', async ({ page, openApp, host }) => {
  const token = await adminToken(host);
  const warehouse = await save(host, token, 'warehouses', { name: 'Central', code: 'CEN' });
  const product = await save(host, token, 'products', { sku: 'THE-01', name: 'Thé vert', unit_id: 'piece', barcode: '6110001', purchase_price: 1250 });

  await openApp();
  await signInAsAdmin(page);

  await page.getByRole('button', { name: 'Entrées', exact: true }).click();
  await page.getByRole('button', { name: 'Nouveau', exact: true }).click();
  await page.locator('select[name="warehouse_id"]').selectOption(warehouse);
  // The line lists the products once it has the focus, as when a user tabs or clicks into it.
  await page.getByLabel('Produit 1', { exact: true }).focus();
  await page.getByLabel('Produit 1', { exact: true }).selectOption(product);
  await page.getByLabel('Quantité 1', { exact: true }).fill('2,5');
  await page.getByLabel('Coût unitaire (MAD) 1', { exact: true }).fill('12,50');
  await page.getByRole('button', { name: 'Valider l’entrée' }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Confirmer' }).click();
  await page.getByRole('status').filter({ hasText: 'Document validé' }).waitFor();
  assert.equal(await page.getByLabel('Quantité 1', { exact: true }).count(), 0);
  // The form closed and the list of entries loaded again with the new document.
  await page.getByRole('row').filter({ hasText: /ENT-\d{4}-\d{6}/ }).waitFor();

  // 2.5 units are in stock: one thousandth more cannot leave, exactly 2.5 can.
  const exit = (quantity, request_id) =>
    host.request(
      'stock.post',
      {
        kind: 'exit',
        date: new Intl.DateTimeFormat('en-CA', { timeZone: 'Africa/Casablanca' }).format(new Date()),
        reference: '',
        request_id,
        warehouse_id: warehouse,
        reason: 'consumption',
        notes: '',
        external_reference: '',
        destination_id: null,
        supplier_id: null,
        client_id: null,
        lines: [{ product_id: product, quantity, unit_cost: null }],
      },
      token,
    );
  assert.deepEqual(await exit(2501, 'e2e-exit-1'), { err: 'NEGATIVE_STOCK' });
  assert.ok((await exit(2500, 'e2e-exit-2')).ok);
});
