// A shop whose records are as long as real ones get: 47-letter product names
// (Latin and Arabic), a 29-letter category, a 27-letter warehouse, 30-letter
// codes, ten-digit prices, and enough movements to fill a ledger page.
import assert from 'node:assert/strict';
import { postToday, saveRecord, todayInCasablanca } from './seed.mjs';

export const LONG = {
  warehouse: 'Dépôt central de Casablanca',
  otherWarehouse: 'Entrepôt froid de Marrakech',
  warehouseAddress: '12 rue de Fès, quartier Maârif',
  category: 'Épicerie fine et produits bio',
  sku: 'CAFE-ARABICA-MOULU-1KG-PREMIUM',
  formula: '=HYPERLINK("http://x")',
  note: 'Carton abîmé au fond du rayon, recompté deux fois avec le chef de dépôt',
};

const names = [
  'Café arabica moulu paquet de 1 kg qualité supér',
  'Thé vert à la menthe fraîche boîte de cent sach',
  'Huile d’olive vierge extra bouteille verre 75cl',
  'Farine de blé tendre type 55, sac de vingt-cinq',
  'زيت زيتون بكر ممتاز قارورة زجاجية سعة لتر واحدة',
  'Sucre blanc en morceaux boîte carton de 1 kilog',
  'Lait demi-écrémé stérilisé UHT brique de 1 litr',
  'Semoule de blé dur moyenne sachet de 5 kilogram',
  'Confiture d’abricots du Maroc pot verre de 370g',
  'Sardines à l’huile d’olive boîte de 125 grammes',
  'Eau minérale naturelle pack de six bouteilles 1',
  LONG.formula,
];

/**
 * Saves the records and posts the documents; answers their ids, the SKU of
 * each product and the references of the posted documents.
 */
export async function seedLongData(host, token) {
  const warehouse = await saveRecord(host, token, 'warehouses', { name: LONG.warehouse, code: 'CASA-CENTRAL-01', address: LONG.warehouseAddress });
  const otherWarehouse = await saveRecord(host, token, 'warehouses', { name: LONG.otherWarehouse, code: 'AGA-FROID-02' });
  const category = await saveRecord(host, token, 'categories', { name: LONG.category });
  const unit = await saveRecord(host, token, 'units', { name: 'Carton de vingt-quatre', code: 'CT24' });
  const supplier = await saveRecord(host, token, 'suppliers', { name: 'Société marocaine de distribution alimentaire', phone: '+212 522 40 50 60' });
  const products = [];
  for (const [index, name] of names.entries()) {
    const sku = index === 0 ? LONG.sku : `PRD-${String(index).padStart(2, '0')}-LONGUE-REFERENCE-${1000 + index}`;
    const id = await saveRecord(host, token, 'products', {
      sku,
      barcode: `611${String(1234567890 + index).padStart(10, '0')}`,
      name,
      category_id: category,
      unit_id: index % 2 === 0 ? unit : 'piece',
      purchase_price: 1234567890 + index,
      sale_price: 1876543210 + index,
      minimum_stock: 9999000,
      reorder_threshold: 12500000,
    });
    products.push({ id, sku, name });
  }
  const lines = products.map((product, index) => ({ product_id: product.id, quantity: 12500 + index * 1000, unit_cost: 1234567890 }));
  const entry = await postToday(host, token, {
    kind: 'entry',
    warehouse,
    reason: 'receipt',
    lines,
    requestId: 'long-entry',
    externalReference: 'BL-2026-CASABLANCA-000123',
  });
  const exit = await postToday(host, token, {
    kind: 'exit',
    warehouse,
    reason: 'delivery',
    lines: products.slice(0, 4).map((product) => ({ product_id: product.id, quantity: 2500, unit_cost: null })),
    requestId: 'long-exit',
  });
  const transfer = await postToday(host, token, {
    kind: 'transfer',
    warehouse,
    destination: otherWarehouse,
    reason: 'transferReason',
    notes: LONG.note,
    lines: products.slice(0, 3).map((product) => ({ product_id: product.id, quantity: 1000, unit_cost: null })),
    requestId: 'long-transfer',
  });
  return { warehouse, otherWarehouse, category, unit, supplier, products, entry, exit, transfer };
}

/** Creates an inventory of the central warehouse with a few lines counted and noted; answers its id. */
export async function seedInventory(host, token, seeded) {
  const created = await host.request('inventory.create', { reference: '', category_id: '', warehouse_id: seeded.warehouse, date: todayInCasablanca(), notes: '' }, token);
  assert.ok(created.ok, `inventory: ${created.err}`);
  const { ok: list } = await host.request('inventory.list', {}, token);
  const id = list[0].id;
  const counted = seeded.products.slice(0, 3).map((product, index) => ({ product_id: product.id, counted: 1234567890 + index, notes: LONG.note }));
  const reply = await host.request('inventory.count', { id, lines: counted }, token);
  assert.ok(reply.ok, `counts: ${reply.err}`);
  return id;
}
