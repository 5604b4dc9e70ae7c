// The documents view against the real back end: an entry posted by the engine
// is opened from the account menu and cancelled by a reversal.
import assert from 'node:assert/strict';
import { adminToken, signInAsAdmin } from './administrator.mjs';
import { test } from './harness.mjs';
import { postToday, saveRecord } from './seed.mjs';

test('[fr] an entry opened from the documents list is reversed and shown cancelled', async ({ page, openApp, host }) => {
  const token = await adminToken(host);
  const warehouse = await saveRecord(host, token, 'warehouses', { name: 'Central', code: 'CEN' });
  const product = await saveRecord(host, token, 'products', { sku: 'THE-01', name: 'Thé vert', unit_id: 'piece', purchase_price: 1250 });
  const lines = [{ product_id: product, quantity: 4000, unit_cost: 1250 }];
  const { reference } = await postToday(host, token, { kind: 'entry', warehouse, reason: 'receipt', lines, requestId: 'e2e-entry-1', externalReference: 'BL-77' });

  await openApp();
  await signInAsAdmin(page);
  await page.getByRole('button', { name: /^Menu du compte/ }).click();
  await page.getByRole('menuitem', { name: 'Documents de stock' }).click();
  await page.getByRole('button', { name: `Ouvrir ${reference}` }).click();
  const card = page.getByRole('article', { name: reference });
  await card.getByText('Document validé — lecture seule').waitFor();
  await card.getByRole('button', { name: 'Annuler par contre-mouvement' }).click();
  await card.getByLabel('Motif', { exact: true }).fill('Erreur de saisie');
  await card.getByRole('button', { name: 'Vérifier l’annulation' }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Confirmer' }).click();
  await page.getByRole('status').filter({ hasText: 'Enregistré' }).waitFor();

  // The same document again, now cancelled and linked to its reversal.
  await card.getByText('Annulé', { exact: true }).waitFor();
  const reversal = card.getByRole('button', { name: /^Documents de stock AJU-/ });
  await reversal.waitFor();
  assert.equal(await card.getByRole('button', { name: 'Annuler par contre-mouvement' }).count(), 0);
  await card.getByRole('button', { name: 'Retour à la liste' }).first().click();
  const rows = page.getByRole('row');
  await rows.filter({ hasText: 'AJU-' }).first().waitFor();
  assert.equal(await rows.filter({ hasText: reference }).filter({ hasText: 'Annulé' }).count(), 1);
});
