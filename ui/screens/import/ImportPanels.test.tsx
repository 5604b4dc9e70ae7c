import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ar, fr } from '../../i18n';
import { fakeBridge, makeTestI18n, renderWithShell, type RecordedCall } from '../../shell/testing';
import { TestSession } from '../../shell/testSession';
import { argumentsOf } from '../testSession';
import { ImportStepper } from './ImportStepper';
import { MasterImportPanel } from './MasterImportPanel';
import { currentStep, type MasterEntity } from './model';
import { ProductImportPanel } from './ProductImportPanel';

type Answers = Record<string, (args: Record<string, unknown>) => unknown>;

const PRODUCT_RIGHTS = ['products.view', 'products.import', 'products.export'];
const MASTER_RIGHTS = ['categories.manage', 'warehouses.manage', 'suppliers.manage', 'clients.manage'];

function showProductPanel(answers: Answers, permissions = PRODUCT_RIGHTS) {
  const calls = fakeBridge(answers);
  const onDone = vi.fn();
  const onClose = vi.fn();
  renderWithShell(
    <TestSession permissions={permissions}>
      <ProductImportPanel onDone={onDone} onClose={onClose} />
    </TestSession>,
  );
  return { calls, onDone, onClose };
}

function showMasterPanel(entity: MasterEntity, answers: Answers, permissions = MASTER_RIGHTS, language: 'fr' | 'ar' = 'fr') {
  const calls = fakeBridge(answers);
  const onDone = vi.fn();
  const onClose = vi.fn();
  renderWithShell(
    <TestSession permissions={permissions}>
      <MasterImportPanel entity={entity} onDone={onDone} onClose={onClose} />
    </TestSession>,
    makeTestI18n(language),
  );
  return { calls, onDone, onClose };
}

const operation = (calls: RecordedCall[], name: string) => argumentsOf(calls, name);
const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const fileInput = () => document.querySelector<HTMLInputElement>('input[type="file"]')!;
const choose = (file: File) => fireEvent.change(fileInput(), { target: { files: [file] } });
const csvFile = (content: string | Uint8Array<ArrayBuffer>, name = 'import.csv') => new File([content], name, { type: 'text/csv' });
/** "Électricité" as a spreadsheet writes it in Windows-1252: É is 0xC9, é is 0xE9. */
const windows1252 = () => csvFile(new Uint8Array([0xc9, 0x6c, 0x65, 0x63, 0x74, 0x72, 0x69, 0x63, 0x69, 0x74, 0xe9, 0x0a]), 'latin.csv');
const oversized = () => csvFile(new Uint8Array(8 * 1024 * 1024 + 1), 'big.csv');
const empty = () => csvFile('', 'vide.csv');

const PRODUCT_CSV = 'SKU;Code-barres;Produit\nA1;;Thé\n';
const productPreview = (actions: string[]) => ({
  policy: 'skip',
  rows: actions.map((action, index) => ({
    row: index + 2,
    action,
    record: action === 'reject' ? null : { sku: `SKU-${index}`, name: `Produit ${index}` },
    error: action === 'reject' ? 'INVALID_UNIT' : null,
  })),
});

async function loadAndPreview(file = csvFile(PRODUCT_CSV)) {
  choose(file);
  await waitFor(() => expect(button(fr.preview).disabled).toBe(false));
  fireEvent.click(button(fr.preview));
}

describe('import steps', () => {
  const none = { text: '', preview: null, confirming: false, result: null };
  it.each([
    ['nothing chosen', none, 0],
    ['a file read', { ...none, text: 'a' }, 1],
    ['a preview', { ...none, text: 'a', preview: { rows: [] } }, 2],
    ['the confirmation open', { ...none, text: 'a', preview: { rows: [] }, confirming: true }, 3],
    ['an import reply', { ...none, text: 'a', result: { created: 1 } }, 4],
  ])('the current step follows %s', (_, state, step) => {
    expect(currentStep(state)).toBe(step);
  });

  it('marks earlier steps complete and the current one for assistive technology', () => {
    renderWithShell(<ImportStepper current={2} label="Étapes" />);
    const items = within(screen.getByRole('list', { name: 'Étapes' })).getAllByRole('listitem');
    expect(items.map((item) => item.dataset.status)).toEqual(['complete', 'complete', 'current', 'unavailable', 'unavailable']);
    expect(items[2].getAttribute('aria-current')).toBe('step');
    expect(items[2].textContent).toBe(`3${fr['analysis.step.validation']} — ${fr['analysis.step.current']}`);
    expect(items[0].textContent).not.toContain('1');
  });
});

describe('ProductImportPanel', () => {
  it('previews, confirms and imports the same text and policy, then shows the summary', async () => {
    const { calls, onDone } = showProductPanel({
      'products.preview': () => productPreview(['create', 'update', 'reject']),
      'products.import': () => ({ created: 1, updated: 1, skipped: 0, rejected: 1, errors: [{ row: 4, error: 'INVALID_UNIT' }] }),
    });
    choose(csvFile(`\uFEFF${PRODUCT_CSV}`));
    await waitFor(() => expect(button(fr.preview).disabled).toBe(false));
    fireEvent.change(screen.getByLabelText(fr.matchingPolicy), { target: { value: 'update' } });
    fireEvent.click(button(fr.preview));
    expect(await screen.findByText('3 lignes à examiner')).toBeTruthy();
    expect(screen.getByText(fr['error.INVALID_UNIT'])).toBeTruthy();
    expect(operation(calls, 'products.preview')).toEqual([{ csv: PRODUCT_CSV, policy: 'update' }]);

    fireEvent.click(button(fr.confirmImport));
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByText(fr.importConfirm)).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: fr['common.confirm'] }));
    expect(await screen.findByText('Import terminé : 1 créé, 1 mis à jour, 0 ignoré, 1 rejeté.')).toBeTruthy();
    expect(operation(calls, 'products.import')).toEqual([{ csv: PRODUCT_CSV, policy: 'update', confirmed: true }]);
    expect(onDone).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.queryByText('3 lignes à examiner')).toBeNull();
    // The rejected row is listed again under the summary.
    expect(screen.getByText(fr['error.INVALID_UNIT'])).toBeTruthy();
  });

  it.each([
    ['8 MiB and one byte', oversized, 'error.IMPORT_LIMIT'],
    ['a Windows-1252 file', windows1252, 'error.INVALID_CSV'],
    ['an empty file', empty, 'error.INVALID_CSV'],
  ])('refuses %s in the page, before any call', async (_, file, key) => {
    const { calls } = showProductPanel({});
    choose(file());
    expect((await screen.findByRole('alert')).textContent).toContain(fr[key]);
    expect(button(fr.preview).disabled).toBe(true);
    expect(calls).toEqual([]);
  });

  it('keeps confirm disabled when every row is skipped or rejected', async () => {
    showProductPanel({ 'products.preview': () => productPreview(['skip', 'reject']) });
    await loadAndPreview();
    await screen.findByText('2 lignes à examiner');
    expect(button(fr.confirmImport).disabled).toBe(true);
  });

  it('after an import, another policy drops the result, and its preview starts again at the preview step', async () => {
    showProductPanel({
      'products.preview': () => productPreview(['create']),
      'products.import': () => ({ created: 1, updated: 0, skipped: 0, rejected: 0, errors: [] }),
    });
    await loadAndPreview();
    fireEvent.click(await screen.findByRole('button', { name: fr.confirmImport }));
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: fr['common.confirm'] }));
    const summary = 'Import terminé : 1 créé, 0 mis à jour, 0 ignoré, 0 rejeté.';
    await screen.findByText(summary);
    fireEvent.change(screen.getByLabelText(fr.matchingPolicy), { target: { value: 'update' } });
    expect(screen.queryByText(summary)).toBeNull();
    fireEvent.click(button(fr.preview));
    await screen.findByText('1 ligne à examiner');
    expect(screen.queryByText(summary)).toBeNull();
    const current = screen.getByRole('list', { name: fr.importProducts }).querySelector('[aria-current="step"]');
    expect(current?.textContent).toContain(fr['analysis.step.validation']);
  });

  it('drops the preview when the policy changes', async () => {
    showProductPanel({ 'products.preview': () => productPreview(['create']) });
    await loadAndPreview();
    await screen.findByText('1 ligne à examiner');
    fireEvent.change(screen.getByLabelText(fr.matchingPolicy), { target: { value: 'new' } });
    expect(screen.queryByText('1 ligne à examiner')).toBeNull();
    expect(screen.queryByRole('button', { name: fr.confirmImport })).toBeNull();
  });

  it('offers the template only with products.export', async () => {
    showProductPanel({}, ['products.view', 'products.import']);
    expect(screen.queryByRole('button', { name: fr.template })).toBeNull();
  });

  it('saves the template under the dated name', async () => {
    const calls = fakeBridge({ 'plugin:dialog|save': () => '/tmp/modele.csv', 'products.template': () => ({ csv: '' }) });
    renderWithShell(
      <TestSession permissions={PRODUCT_RIGHTS}>
        <ProductImportPanel onDone={() => {}} />
      </TestSession>,
    );
    fireEvent.click(button(fr.template));
    expect(await screen.findByText(fr['polish.exportSaved'])).toBeTruthy();
    const dialog = calls.find((call) => call.cmd === 'plugin:dialog|save')!;
    expect((dialog.args.options as { defaultPath: string }).defaultPath).toMatch(/^Modele-produits_\d{4}-\d{2}-\d{2}\.csv$/);
    expect(operation(calls, 'products.template')).toEqual([{ path: '/tmp/modele.csv' }]);
  });

  it('closes at once while clean, asks once a file is chosen', async () => {
    const { onClose } = showProductPanel({});
    fireEvent.click(button(fr['common.close']));
    expect(onClose).toHaveBeenCalledTimes(1);

    choose(csvFile(PRODUCT_CSV));
    await waitFor(() => expect(button(fr.preview).disabled).toBe(false));
    fireEvent.click(button(fr['common.close']));
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByText(fr['analysis.importLeave'])).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: fr['workflow.continue'] }));
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(button(fr['common.close']));
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: fr['workflow.discard'] }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

describe('MasterImportPanel', () => {
  const review = (actions: string[], entity = 'suppliers') => ({
    entity,
    policy: 'skip',
    review_hash: 'h1',
    rows: actions.map((action, index) => ({
      row: index + 2,
      action,
      existing: action === 'update' || action === 'skip',
      record: action === 'reject' ? null : { code: `D${index}`, name: `Fiche ${index}` },
      error: action === 'reject' ? 'MASTER_ICE' : null,
    })),
  });

  it('sends the review hash back and shows the result of the import', async () => {
    const { calls, onDone } = showMasterPanel('suppliers', {
      'suppliers.preview': () => review(['create', 'skip', 'reject']),
      'suppliers.import': () => ({ total: 3, valid: 2, existing: 1, created: 1, updated: 0, skipped: 1, rejected: 1, errors: [{ row: 4, error: 'MASTER_ICE' }] }),
    });
    await loadAndPreview(csvFile('Nom;ICE\nAtlas;\n'));
    expect(await screen.findByText(`Ligne 4 — ${fr['error.MASTER_ICE']}`)).toBeTruthy();
    fireEvent.click(button(fr.confirmImport));
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: fr['common.confirm'] }));
    expect(await screen.findByText('Import terminé : 1 créées, 0 mises à jour, 1 ignorées, 1 rejetées sur 3 lignes.')).toBeTruthy();
    expect(operation(calls, 'suppliers.import')).toEqual([{ csv: 'Nom;ICE\nAtlas;\n', policy: 'skip', review_hash: 'h1', confirmed: true }]);
    expect(onDone).toHaveBeenCalledTimes(1);
    expect(button(fr.preview).disabled).toBe(true);
  });

  it('MASTER_REVIEW_CHANGED shows its text, closes the dialog and drops the preview', async () => {
    showMasterPanel('suppliers', {
      'suppliers.preview': () => review(['create']),
      'suppliers.import': () => Promise.reject('MASTER_REVIEW_CHANGED'),
    });
    await loadAndPreview();
    fireEvent.click(await screen.findByRole('button', { name: fr.confirmImport }));
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: fr['common.confirm'] }));
    expect((await screen.findByRole('alert')).textContent).toBe(fr['error.MASTER_REVIEW_CHANGED']);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.queryByRole('button', { name: fr.confirmImport })).toBeNull();
    expect(screen.queryByRole('table')).toBeNull();
  });

  it('an unknown failure code shows the action’s own message, not a notice', async () => {
    showMasterPanel('categories', { 'categories.preview': () => Promise.reject('SOMETHING_ELSE') });
    await loadAndPreview();
    expect((await screen.findByRole('alert')).textContent).toBe(fr['master.validationError']);
  });

  it.each([
    ['8 MiB and one byte', oversized],
    ['a Windows-1252 file', windows1252],
    ['an empty file', empty],
  ])('refuses %s in the page with the file message', async (_, file) => {
    const { calls } = showMasterPanel('clients', {});
    choose(file());
    expect((await screen.findByRole('alert')).textContent).toBe(fr['master.fileError']);
    expect(button(fr.preview).disabled).toBe(true);
    expect(calls).toEqual([]);
  });

  it('keeps the file button disabled while a file is read', async () => {
    showMasterPanel('categories', {});
    choose(csvFile('Nom\nBoissons\n'));
    expect(button(fr.selectCsv).disabled).toBe(true);
    await waitFor(() => expect(button(fr.preview).disabled).toBe(false));
    expect(button(fr.selectCsv).disabled).toBe(false);
  });

  it('keeps confirm disabled when nothing would be written; the policy change drops preview and counts', async () => {
    showMasterPanel('categories', { 'categories.preview': () => review(['skip', 'reject'], 'categories') });
    await loadAndPreview();
    expect((await screen.findByRole('button', { name: fr.confirmImport }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText(fr['master.existing'])).toBeTruthy();
    fireEvent.change(screen.getByLabelText(fr['master.policy']), { target: { value: 'update' } });
    expect(screen.queryByRole('button', { name: fr.confirmImport })).toBeNull();
    expect(screen.queryByText(fr['master.existing'])).toBeNull();
  });

  it.each([
    ['warehouses', true],
    ['clients', false],
  ] as const)('%s: the preview has a code column: %s', async (entity, shown) => {
    showMasterPanel(entity, { [`${entity}.preview`]: () => review(['create'], entity) });
    await loadAndPreview();
    await screen.findByText('Fiche 0');
    expect(screen.queryByRole('columnheader', { name: fr.code }) !== null).toBe(shown);
    expect(screen.queryByText('D0') !== null).toBe(shown);
  });

  // The choices are shared with the product panel: on a warehouses page they must not speak of products.
  it.each([
    ['fr', fr],
    ['ar', ar],
  ] as const)('%s: the policy choices name no products', (language, table) => {
    showMasterPanel('warehouses', {}, MASTER_RIGHTS, language);
    const options = within(screen.getByLabelText(table['master.policy'])).getAllByRole('option').map((option) => option.textContent ?? '');
    expect(options).toHaveLength(3);
    for (const option of options) expect(option).not.toMatch(new RegExp(`${table.products}|${table.product}|produit|منتج`, 'i'));
  });

  it('renders nothing without the entity’s manage permission', () => {
    showMasterPanel('suppliers', {}, ['suppliers.view', 'clients.manage']);
    expect(screen.queryByRole('heading')).toBeNull();
  });

  it('saves the template under its undated name', async () => {
    const { calls } = showMasterPanel('warehouses', { 'plugin:dialog|save': () => '/tmp/d.csv', 'warehouses.template': () => ({ csv: '' }) });
    fireEvent.click(button(fr.template));
    expect(await screen.findByText(fr['polish.exportSaved'])).toBeTruthy();
    const dialog = calls.find((call) => call.cmd === 'plugin:dialog|save')!;
    expect((dialog.args.options as { defaultPath: string }).defaultPath).toBe('Depots_Template.csv');
    expect(operation(calls, 'warehouses.template')).toEqual([{ path: '/tmp/d.csv' }]);
  });
});
