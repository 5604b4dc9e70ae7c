// Notices that say what is true, and focus that stays in its dialog, against
// the real back end in French and Arabic: a scanned code of an archived
// product; the English reason and note the engine writes on its own documents
// beside the same words typed by a user; a cancelled document's card; a failed
// password reset; a PDF or print from the preview; a restore of a file that
// is gone or is the live file.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ADMIN, adminToken, openAsAdmin, useLanguage } from './administrator.mjs';
import { test } from './harness.mjs';
import { postToday, saveRecord, todayInCasablanca } from './seed.mjs';

const texts = {
  fr: {
    entries: 'Entrées',
    new: 'Nouveau',
    scan: 'Scanner un code-barres ou un SKU',
    inactive: 'Choisissez un élément actif.',
    unknownCode: 'Aucun produit ne porte ce code-barres ou ce SKU.',
    userMenu: 'Menu du compte',
    documents: 'Documents de stock',
    open: 'Ouvrir',
    back: 'Retour à la liste',
    reason: 'Motif',
    notes: 'Notes',
    physicalCount: 'Comptage physique',
    reversalOf: (reference) => `Annulation du document ${reference}`,
    validatedReadOnly: 'Document validé — lecture seule',
    cancelledReadOnly: 'Document annulé — lecture seule',
    adjustments: 'Ajustements',
    movements: 'Mouvements',
    allColumns: 'Afficher toutes les colonnes',
    preview: 'Aperçu',
    previewTitle: 'Aperçu avant impression',
    pdf: 'Enregistrer en PDF',
    pdfSaved: 'PDF enregistré',
    print: 'Imprimer',
    printOpened: 'Fenêtre d’impression ouverte',
    forgot: 'Mot de passe oublié ?',
    reset: 'Réinitialiser le mot de passe',
    invalidAdmin: 'Identifiants de l’administrateur incorrects.',
    backup: 'Sauvegarde',
    restore: 'Restaurer une sauvegarde',
    unavailable: 'Impossible de lire ou de choisir ce fichier. Choisissez une sauvegarde existante, hors du dossier de données.',
    newFileAdvice: 'Choisissez un nouveau fichier hors du dossier de données.',
  },
  ar: {
    entries: 'إدخالات المخزون',
    new: 'جديد',
    scan: 'امسح رمزاً شريطياً أو SKU',
    inactive: 'اختر عنصراً نشطاً.',
    unknownCode: 'لا يوجد منتج بهذا الرمز الشريطي أو SKU.',
    userMenu: 'قائمة الحساب',
    documents: 'مستندات المخزون',
    open: 'فتح',
    back: 'العودة إلى القائمة',
    reason: 'السبب',
    notes: 'ملاحظات',
    physicalCount: 'العد الفعلي',
    reversalOf: (reference) => `إلغاء المستند ${reference}`,
    validatedReadOnly: 'مستند معتمد — للقراءة فقط',
    cancelledReadOnly: 'مستند ملغى — للقراءة فقط',
    adjustments: 'التسويات',
    movements: 'الحركات',
    allColumns: 'عرض جميع الأعمدة',
    preview: 'معاينة',
    previewTitle: 'معاينة قبل الطباعة',
    pdf: 'حفظ بصيغة PDF',
    pdfSaved: 'تم حفظ ملف PDF',
    print: 'طباعة',
    printOpened: 'فُتحت نافذة الطباعة',
    forgot: 'نسيت كلمة المرور؟',
    reset: 'إعادة تعيين كلمة المرور',
    invalidAdmin: 'بيانات دخول المسؤول غير صحيحة.',
    backup: 'النسخ الاحتياطي',
    restore: 'استعادة نسخة احتياطية',
    unavailable: 'تعذرت قراءة هذا الملف أو اختياره. اختر نسخة احتياطية موجودة خارج مجلد البيانات.',
    newFileAdvice: 'اختر ملفاً جديداً خارج مجلد البيانات.',
  },
};

/** Where the keyboard focus is: inside the open dialog, or on the page body. */
const focusPlace = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    return { inDialog: Boolean(element?.closest('[role="dialog"]')), body: element === document.body, text: element?.textContent?.trim() ?? '' };
  });

const PRODUCT = { sku: 'THE-VERT-GUNPOWDER-CHINE-SACHET-DE-500-GRAMMES', name: 'Thé vert Gunpowder de Chine, sachet de 500 grammes', unit_id: 'piece' };

for (const language of ['fr', 'ar']) {
  const t = texts[language];

  test(`[${language}] a scanned code of an archived product says the product is archived; a code of no product says so`, async ({ page, openApp, host }) => {
    const token = await adminToken(host);
    await saveRecord(host, token, 'warehouses', { name: 'Central', code: 'CEN' });
    const archived = { ...PRODUCT, barcode: '6111234567890', active: 1 };
    const id = await saveRecord(host, token, 'products', archived);
    await saveRecord(host, token, 'products', { ...archived, id, active: 0 });
    await openAsAdmin(page, openApp, language);
    await page.getByRole('button', { name: t.entries, exact: true }).click();
    await page.getByRole('button', { name: t.new, exact: true }).click();
    const scanner = page.getByLabel(t.scan, { exact: true });
    for (const [code, notice] of [
      ['6111234567890', t.inactive],
      [PRODUCT.sku.toLowerCase(), t.inactive],
      ['6110000000000', t.unknownCode],
    ]) {
      await scanner.fill(code);
      await scanner.press('Enter');
      await page.locator('.toast').filter({ hasText: notice }).last().waitFor();
    }
    assert.equal(await page.locator('.toast').filter({ hasText: t.unknownCode }).count(), 1, 'only the code no product has is called unknown');
  });

  test(`[${language}] the engine's own reason and note read in the page's words; the same words typed read as typed`, async ({ page, openApp, host }) => {
    const token = await adminToken(host);
    const warehouse = await saveRecord(host, token, 'warehouses', { name: 'Central', code: 'CEN' });
    const product = await saveRecord(host, token, 'products', PRODUCT);
    const line = (quantity) => [{ product_id: product, quantity, unit_cost: 1250 }];
    const entry = await postToday(host, token, { kind: 'entry', warehouse, reason: 'receipt', lines: line(10000), requestId: 'e2e-true-1' });
    const reversed = await host.request('commercial.reverse', { id: entry.id, reason: 'Erreur de saisie', date: todayInCasablanca(), confirmed: true }, token);
    assert.ok(reversed.ok, reversed.err);
    const typedNote = `Reversal: ${entry.reference}`;
    const typed = await postToday(host, token, { kind: 'adjustment', warehouse, reason: 'Physical count', notes: typedNote, lines: line(1000), requestId: 'e2e-true-2' });
    const created = await host.request('inventory.create', { reference: '', warehouse_id: warehouse, date: todayInCasablanca(), notes: '' }, token);
    assert.ok((await host.request('inventory.count', { id: created.ok.id, lines: [{ product_id: product, counted: 2000 }] }, token)).ok);
    assert.ok((await host.request('inventory.validate', { id: created.ok.id }, token)).ok);
    await openAsAdmin(page, openApp, language);

    await page.getByRole('button', { name: new RegExp(`^${t.userMenu}`) }).click();
    await page.getByRole('menuitem', { name: t.documents }).click();
    const openCard = async (reference) => {
      await page.getByRole('button', { name: `${t.open} ${reference}` }).click();
      const card = page.getByRole('article', { name: reference });
      await card.waitFor();
      return card;
    };
    const fact = (card, label) => card.locator('.document-fact').filter({ hasText: label }).first().locator('bdi').textContent();
    const close = (card) => card.getByRole('button', { name: t.back }).first().click();

    let card = await openCard(reversed.ok.reference);
    assert.equal(await fact(card, t.notes), t.reversalOf(entry.reference));
    await close(card);
    card = await openCard(typed.reference);
    assert.equal(await fact(card, t.reason), 'Physical count');
    assert.equal(await fact(card, t.notes), typedNote);
    await page.screenshot({ path: `/tmp/true-notices-typed-${language}.png` });
    await close(card);
    card = await openCard((await host.request('inventory.list', {}, token)).ok[0].reference);
    assert.equal(await fact(card, t.reason), t.physicalCount);
    await close(card);
    card = await openCard(entry.reference);
    await card.getByText(t.cancelledReadOnly, { exact: true }).waitFor();
    assert.equal(await card.getByText(t.validatedReadOnly, { exact: true }).count(), 0);
    await page.screenshot({ path: `/tmp/true-notices-cancelled-${language}.png` });

    // The adjustments' list: both reasons were typed.
    await page.getByRole('button', { name: t.adjustments, exact: true }).click();
    const rows = page.getByRole('row');
    await rows.filter({ hasText: typed.reference }).filter({ hasText: 'Physical count' }).waitFor();

    // The ledger: the reversal's movement reads in the page's words, the typed note as typed, on screen and on paper.
    await page.getByRole('button', { name: t.movements, exact: true }).click();
    await page.getByRole('button', { name: t.allColumns }).click();
    const ledger = page.locator('table.data-table');
    await ledger.getByText(t.reversalOf(entry.reference), { exact: true }).waitFor();
    await ledger.getByText(typedNote, { exact: true }).waitFor();
    await page.screenshot({ path: `/tmp/true-notices-ledger-${language}.png` });
    await host.setDialogQueue([{ ok: true }]);
    await page.getByRole('button', { name: t.print, exact: true }).click();
    await page.getByRole('status').filter({ hasText: t.printOpened }).waitFor();
    const [job] = await host.dialogLog();
    // Newest first: the inventory's movement, the typed adjustment, the reversal, the entry.
    const notes = job.args.args.rows.map((row) => row.at(-1));
    assert.deepEqual(notes.filter(Boolean), [typedNote, t.reversalOf(entry.reference)]);
  });

  test(`[${language}] after a failed reset sent with its button the focus stays in the recovery dialog`, async ({ page, openApp, host }) => {
    await adminToken(host);
    await page.setViewportSize({ width: 1366, height: 800 });
    if (language === 'ar') await useLanguage(page, 'ar');
    await openApp();
    await page.locator('input[name="username"]').fill('karim');
    const forgot = page.getByRole('button', { name: t.forgot });
    await forgot.click();
    const dialog = page.getByRole('dialog');
    await dialog.locator('input[name="recovery-admin"]').fill(ADMIN.username);
    await dialog.locator('input[name="recovery-admin-password"]').fill('pas-le-bon-mot-de-passe');
    await dialog.locator('input[name="recovery-new-password"]').fill('nouveau-mot-de-passe');
    await dialog.locator('input[name="recovery-confirmation"]').fill('nouveau-mot-de-passe');
    await dialog.getByRole('button', { name: t.reset }).click();
    await dialog.getByRole('alert').filter({ hasText: t.invalidAdmin }).waitFor();
    await page.waitForTimeout(200);
    assert.deepEqual(await focusPlace(page), { inDialog: true, body: false, text: '' }, 'on the administrator password');
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('name')), 'recovery-admin-password');
    for (let press = 0; press < 12; press++) {
      await page.keyboard.press(press % 2 ? 'Shift+Tab' : 'Tab');
      assert.equal((await focusPlace(page)).inDialog, true, `after ${press + 1} presses of Tab`);
    }
    await page.screenshot({ path: `/tmp/true-notices-recovery-${language}.png` });
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => document.activeElement?.textContent?.trim()), t.forgot);
  });

  test(`[${language}] after "PDF" and "print" the focus comes back to the preview's button`, async ({ page, openApp, host }) => {
    const token = await adminToken(host);
    const warehouse = await saveRecord(host, token, 'warehouses', { name: 'Central', code: 'CEN' });
    const product = await saveRecord(host, token, 'products', PRODUCT);
    const entry = await postToday(host, token, { kind: 'entry', warehouse, reason: 'receipt', lines: [{ product_id: product, quantity: 4000, unit_cost: 1250 }], requestId: 'e2e-true-3' });
    await openAsAdmin(page, openApp, language);
    await page.getByRole('button', { name: new RegExp(`^${t.userMenu}`) }).click();
    await page.getByRole('menuitem', { name: t.documents }).click();
    await page.getByRole('button', { name: `${t.open} ${entry.reference}` }).click();
    const opener = page.getByRole('article', { name: entry.reference }).getByRole('button', { name: t.preview, exact: true });
    await opener.click();
    const preview = page.getByRole('dialog', { name: t.previewTitle });
    await preview.waitFor();

    await host.setDialogQueue(['/tmp/true-notices-entree.pdf', { ok: true }, { ok: true }, { err: 'PRINT_UNAVAILABLE' }]);
    for (const [name, outcome] of [
      [t.pdf, page.getByRole('status').filter({ hasText: t.pdfSaved })],
      [t.print, page.getByRole('status').filter({ hasText: t.printOpened })],
      [t.print, preview.getByRole('alert')],
    ]) {
      const button = preview.getByRole('button', { name, exact: true });
      await button.focus();
      await page.keyboard.press('Enter');
      await outcome.last().waitFor();
      await page.waitForTimeout(200);
      assert.deepEqual(await focusPlace(page), { inDialog: true, body: false, text: name }, `after ${name}`);
    }
    await page.screenshot({ path: `/tmp/true-notices-preview-${language}.png` });
    await page.keyboard.press('Escape');
    await preview.waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => document.activeElement?.textContent?.trim()), t.preview);
  });

  test(`[${language}] restoring a file that is gone, or the live file, says the file cannot be read or chosen`, async ({ page, openApp, host, dataDir }) => {
    await adminToken(host);
    await openAsAdmin(page, openApp, language);
    await page.getByRole('button', { name: t.backup, exact: true }).click();
    const answers = [];
    page.on('response', async (response) => {
      if (response.url().endsWith('/__test/invoke') && response.request().postDataJSON()?.args?.operation === 'backup.inspect') answers.push((await response.json()).err);
    });
    for (const path of [join(tmpdir(), `depotone-absent-${randomUUID()}`, 'Sauvegarde.db'), join(dataDir, 'stock.db')]) {
      await host.setDialogQueue([path]);
      await page.getByRole('button', { name: t.restore }).click();
      const notice = page.locator('.toast').filter({ hasText: t.unavailable });
      await notice.waitFor();
      assert.equal(await page.locator('.toast').filter({ hasText: t.newFileAdvice }).count(), 0);
      assert.equal(await page.getByRole('dialog').count(), 0, 'no confirmation opened');
      if (path.endsWith('stock.db')) break;
      await notice.getByRole('button').click();
    }
    assert.deepEqual(answers, ['INVALID_PATH', 'INVALID_PATH']);
    await page.screenshot({ path: `/tmp/true-notices-restore-${language}.png` });
  });
}
