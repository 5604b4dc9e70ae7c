// The import panels of the catalogue against the real back end, in French and
// in Arabic: a product file with a new, an existing and a wrong row, and a
// suppliers file reviewed then imported.
import assert from 'node:assert/strict';
import { adminToken, signInAsAdmin, useLanguage } from './administrator.mjs';
import { test } from './harness.mjs';
import { saveRecord } from './seed.mjs';

const texts = {
  fr: {
    products: 'Produits',
    suppliers: 'Fournisseurs',
    import: 'Importer',
    productPolicy: 'Règle pour les produits existants',
    preview: 'Aperçu',
    review: '3 lignes à examiner',
    unknownUnit: 'Unité inconnue ou inactive.',
    confirmImport: 'Confirmer l’import',
    confirm: 'Confirmer',
    productSummary: 'Import terminé : 1 créé, 1 mis à jour, 0 ignoré, 1 rejeté.',
    supplierSummary: 'Import terminé : 2 créées, 0 mises à jour, 0 ignorées, 0 rejetées sur 2 lignes.',
  },
  ar: {
    products: 'المنتجات',
    suppliers: 'الموردون',
    import: 'استيراد',
    productPolicy: 'قاعدة التعامل مع المنتجات الموجودة',
    preview: 'معاينة',
    review: 'صفوف للمراجعة: 3',
    unknownUnit: 'وحدة غير معروفة أو معطلة.',
    confirmImport: 'تأكيد الاستيراد',
    confirm: 'تأكيد',
    productSummary: 'اكتمل الاستيراد — جديدة: 1، محدَّثة: 1، متجاهَلة: 0، مرفوضة: 1.',
    supplierSummary: 'اكتمل الاستيراد — جديدة: 2، محدَّثة: 0، متجاهَلة: 0، مرفوضة: 0، إجمالي الصفوف: 2.',
  },
};

const PRODUCT_CSV = [
  "SKU;Code-barres;Produit;Catégorie;Unité;Prix d'achat;Prix de vente;Stock minimum;Seuil de réapprovisionnement;Actif;Notes",
  'NEW-01;;Menthe fraîche;;pc;10.00;15.00;0;5;1;',
  'THE-01;;Thé vert premium;;pc;12,50;20;0;5;1;',
  'BAD-01;;Produit sans unité;;caisse;1;1;0;0;1;',
  '',
].join('\r\n');

const SUPPLIER_CSV = ['Nom;ICE;Téléphone;Email;Adresse', 'Atlas Distribution;001234567000089;;;Casablanca', 'Sahara Import;;0522000000;;Rabat', ''].join('\n');

const csvFile = (name, text) => ({ name, mimeType: 'text/csv', buffer: Buffer.from(text, 'utf8') });

async function openPage(page, openApp, host, language) {
  const token = await adminToken(host);
  if (language === 'ar') await useLanguage(page, 'ar');
  await openApp();
  await signInAsAdmin(page, language);
  return token;
}

for (const language of ['fr', 'ar']) {
  const t = texts[language];

  test(`[${language}] a product file is previewed and imported: one created, one updated, one rejected`, async ({ page, openApp, host }) => {
    const token = await openPage(page, openApp, host, language);
    await saveRecord(host, token, 'products', { sku: 'THE-01', name: 'Thé vert', unit_id: 'piece' });
    await page.getByRole('button', { name: t.products, exact: true }).click();
    await page.getByRole('button', { name: 'Thé vert', exact: true }).waitFor();

    await page.getByRole('button', { name: t.import, exact: true }).click();
    await page.locator('input[type="file"]').setInputFiles(csvFile('produits.csv', PRODUCT_CSV));
    await page.getByLabel(t.productPolicy).selectOption('update');
    await page.getByRole('button', { name: t.preview, exact: true }).click();
    await page.getByText(t.review).waitFor();
    await page.getByRole('cell', { name: t.unknownUnit, exact: true }).waitFor();

    await page.getByRole('button', { name: t.confirmImport }).click();
    await page.getByRole('dialog').getByRole('button', { name: t.confirm, exact: true }).click();
    await page.getByText(t.productSummary).waitFor();
    // The list reloaded with the new product and the updated name.
    await page.getByRole('button', { name: 'Menthe fraîche', exact: true }).waitFor();
    await page.getByRole('button', { name: 'Thé vert premium', exact: true }).waitFor();

    const search = await host.request('products.search', { search: 'NEW-01' }, token);
    assert.equal(search.ok[0].purchase_price, 1000);
  });

  test(`[${language}] a suppliers file is reviewed and imported`, async ({ page, openApp, host }) => {
    const token = await openPage(page, openApp, host, language);
    await page.getByRole('button', { name: t.suppliers, exact: true }).click();
    await page.getByRole('button', { name: t.import, exact: true }).first().click();
    await page.locator('input[type="file"]').setInputFiles(csvFile('fournisseurs.csv', SUPPLIER_CSV));
    await page.getByRole('button', { name: t.preview, exact: true }).click();
    await page.getByRole('button', { name: t.confirmImport }).click();
    await page.getByRole('dialog').getByRole('button', { name: t.confirm, exact: true }).click();
    await page.getByText(t.supplierSummary).waitFor();
    await page.getByRole('cell', { name: 'Sahara Import', exact: true }).waitFor();

    const suppliers = await host.request('catalog.list', { entity: 'suppliers' }, token);
    assert.deepEqual(suppliers.ok.map((row) => row.ice).sort(), ['', '001234567000089']);
  });
}
