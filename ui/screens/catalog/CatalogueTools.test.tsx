// The catalogue's product tools (selection, bulk change, export, stock state,
// detail) and the import panels it opens.
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { fr } from '../../i18n';
import { categories, chooseRowAction, listOf, operations, show, type Answers } from './catalogueTestSupport';
import type { CatalogueRow } from './entities';

const product = (index: number, extra: CatalogueRow = {}): CatalogueRow => ({
  id: `p${index}`,
  sku: `SKU-${index}`,
  name: `Produit ${index}`,
  category_id: null,
  unit_id: 'un1',
  unit: 'Pièce',
  quantity: 5000,
  minimum_stock: 0,
  reorder_threshold: 0,
  purchase_price: 100,
  sale_price: 200,
  active: 1,
  ...extra,
});

const productAnswers = (rows: CatalogueRow[], extra: Answers = {}): Answers => ({
  'products.search': () => rows,
  'catalog.list': listOf({ categories, units: [{ id: 'un1', name: 'Pièce', active: 1 }] }),
  ...extra,
});

const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const checkbox = (name: string) => screen.getByRole('checkbox', { name }) as HTMLInputElement;
// Counted without role queries, which are slow over a hundred rows.
const bodyRows = () => [...document.querySelectorAll<HTMLElement>('tbody tr')];

describe('catalogue: selection and bulk change', () => {
  const rows = [product(1), product(2), product(3)];

  it('selects a page from the header, showing a partial page as indeterminate', async () => {
    show('products', productAnswers(rows));
    await screen.findByText('Produit 1');
    fireEvent.click(checkbox('Produit 1'));
    expect(checkbox(fr['uxfinal.selectPage']).indeterminate).toBe(true);
    fireEvent.click(checkbox(fr['uxfinal.selectPage']));
    expect(rows.every((row) => checkbox(String(row.name)).checked)).toBe(true);
    expect(screen.getByText('Sélection : 3')).toBeTruthy();
    fireEvent.click(checkbox(fr['uxfinal.selectPage']));
    expect(screen.queryByText(/Sélection/)).toBeNull();
  });

  it('moves the selected products to a category after confirmation, then clears the selection and reloads', async () => {
    const calls = show('products', productAnswers(rows, { 'products.bulk': () => ({ updated: 2 }) }));
    await screen.findByText('Produit 1');
    fireEvent.click(checkbox('Produit 1'));
    fireEvent.click(checkbox('Produit 3'));
    const choice = screen.getByRole('combobox', { name: fr.assignCategory }) as HTMLSelectElement;
    // Archived categories are not offered.
    expect([...choice.options].map((option) => option.text)).toEqual([fr.assignCategory, 'Boissons']);
    fireEvent.change(choice, { target: { value: 'c1' } });
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByText('Appliquer la modification aux produits sélectionnés (2) ?')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: fr['common.confirm'] }));
    expect(await screen.findByText(fr.saved)).toBeTruthy();
    expect(operations(calls, 'products.bulk')).toEqual([{ ids: ['p1', 'p3'], field: 'category_id', value: 'c1', confirmed: true }]);
    expect(screen.queryByText(/Sélection/)).toBeNull();
    await waitFor(() => expect(operations(calls, 'products.search')).toHaveLength(2));
  });

  it('deactivates the selection; a cancelled confirmation sends nothing', async () => {
    const calls = show('products', productAnswers(rows, { 'products.bulk': () => ({ updated: 1 }) }));
    await screen.findByText('Produit 1');
    fireEvent.click(checkbox('Produit 2'));
    fireEvent.click(button(fr.deactivateSelected));
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: fr['common.cancel'] }));
    expect(operations(calls, 'products.bulk')).toEqual([]);
    fireEvent.click(button(fr.deactivateSelected));
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: fr['common.confirm'] }));
    await waitFor(() => expect(operations(calls, 'products.bulk')).toEqual([{ ids: ['p2'], field: 'active', value: 0, confirmed: true }]));
  });

  it('offers no selection without products.manage', async () => {
    show('products', productAnswers(rows), ['products.view']);
    await screen.findByText('Produit 1');
    expect(screen.queryByRole('checkbox')).toBeNull();
  });

  it('brings an archived product back through the bulk change', async () => {
    const calls = show('products', productAnswers([product(1, { active: 0 })], { 'products.bulk': () => ({ updated: 1 }) }));
    await chooseRowAction('Produit 1', fr['uxfinal.activate']);
    await waitFor(() => expect(operations(calls, 'products.bulk')).toEqual([{ ids: ['p1'], field: 'active', value: 1, confirmed: true }]));
    expect(operations(calls, 'catalog.save')).toEqual([]);
  });
});

describe('catalogue: export', () => {
  it.each([
    ['the selected products', ['Produit 2'], ['p2']],
    ['every product when none is selected', [], []],
  ])('exports %s', async (_, picked, ids) => {
    const calls = show('products', {
      ...productAnswers([product(1), product(2)]),
      'plugin:dialog|save': () => '/tmp/catalogue.csv',
      'products.export': () => ({ csv: '', rows: 1 }),
    }, ['products.view', 'products.manage', 'products.export']);
    await screen.findByText('Produit 1');
    picked.forEach((name) => fireEvent.click(checkbox(name)));
    fireEvent.click(button(fr['polish.exportCsv']));
    expect(await screen.findByText(fr['polish.exportSaved'])).toBeTruthy();
    expect(operations(calls, 'products.export')).toEqual([{ ids, path: '/tmp/catalogue.csv' }]);
    const dialog = calls.find((call) => call.cmd === 'plugin:dialog|save')!;
    expect((dialog.args.options as { defaultPath: string }).defaultPath).toMatch(/^Catalogue-produits_\d{4}-\d{2}-\d{2}\.csv$/);
  });
});

describe('catalogue: stock state', () => {
  // 250 products, every even one out of stock: 125 to show in two pages of 100.
  const all = Array.from({ length: 250 }, (_, index) => product(index, { quantity: index % 2 === 0 ? 0 : 5000 }));
  const search = ({ args }: Record<string, unknown>) => {
    const { offset, limit } = args as { offset: number; limit: number };
    return all.slice(offset, offset + limit);
  };

  it('shows the state of each row', async () => {
    show('products', productAnswers([product(1, { quantity: 0 }), product(2, { quantity: 1000, minimum_stock: 2000 })]));
    await screen.findByText('Produit 1');
    expect(screen.getByRole('columnheader', { name: fr['uxfinal.stockState'] })).toBeTruthy();
    expect(within(bodyRows()[0]).getByText(fr['uxfinal.stock.out'])).toBeTruthy();
    expect(within(bodyRows()[1]).getByText(fr['uxfinal.stock.low'])).toBeTruthy();
  });

  it('fetches every page while they come back full, then filters and pages the whole set here', async () => {
    const calls = show('products', { ...productAnswers([]), 'products.search': search }, ['products.view']);
    // Chosen before the first search is sent, which it replaces.
    fireEvent.change(screen.getByLabelText(fr['uxfinal.stockState']), { target: { value: 'out' } });
    await waitFor(() => expect(operations(calls, 'products.search')).toHaveLength(3));
    expect(operations(calls, 'products.search').map((args) => args.offset)).toEqual([0, 100, 200]);
    await waitFor(() => expect(bodyRows()).toHaveLength(100));
    expect(bodyRows().every((row) => row.textContent?.includes(fr['uxfinal.stock.out']))).toBe(true);
    const next = screen.getByText(fr.next).closest('button')!;
    fireEvent.click(next);
    expect(bodyRows()).toHaveLength(25);
    expect(next.disabled).toBe(true);
    expect(operations(calls, 'products.search')).toHaveLength(3);
  });
});

describe('catalogue: detail', () => {
  const detailReply = { record: null, stock: { rows: [], total: 0, summary: {} }, movements: { rows: [] } };

  it('opens a product from its menu or its name, hides the list, and edits it from the detail', async () => {
    const calls = show('products', productAnswers([product(1, { category_id: 'c1' })], { 'products.detail': () => detailReply }));
    await chooseRowAction('Produit 1', fr.open);
    await waitFor(() => expect(operations(calls, 'products.detail')).toEqual([{ id: 'p1', offset: 0 }]));
    expect(screen.queryByRole('searchbox')).toBeNull();
    expect(screen.queryByRole('heading', { level: 1 })).toBeNull();
    // The search row carries the category's id only; the detail names it.
    expect(screen.getByText('Boissons')).toBeTruthy();
    fireEvent.click(button(fr['workflow.products.back']));
    fireEvent.click(await screen.findByRole('button', { name: 'Produit 1' }));
    fireEvent.click(button(fr.edit));
    expect((document.querySelector('[name="name"]') as HTMLInputElement).value).toBe('Produit 1');
  });

  it('offers no edit without the manage permission; back returns to the list', async () => {
    show('products', productAnswers([product(1)], { 'products.detail': () => detailReply }), ['products.view']);
    fireEvent.click(await screen.findByRole('button', { name: `${fr.open} Produit 1` }));
    expect(screen.queryByRole('button', { name: fr.edit })).toBeNull();
    fireEvent.click(button(fr['workflow.products.back']));
    expect(await screen.findByRole('searchbox')).toBeTruthy();
  });

  it('opens a warehouse from its row', async () => {
    const calls = show(
      'warehouses',
      { 'catalog.list': () => [{ id: 'w1', name: 'Central', code: 'CEN', active: 1 }], 'warehouses.detail': () => detailReply },
      ['warehouses.view'],
    );
    fireEvent.click(await screen.findByRole('button', { name: `${fr.open} Central` }));
    await waitFor(() => expect(operations(calls, 'warehouses.detail')).toEqual([{ id: 'w1', offset: 0 }]));
    expect(button(fr['workflow.warehouses.back'])).toBeTruthy();
  });
});

describe('catalogue: import', () => {
  const chooseFile = () =>
    fireEvent.change(document.querySelector('input[type="file"]')!, { target: { files: [new File(['Nom\nA\n'], 'a.csv')] } });

  it('products: the import button opens the panel and, pressed again, closes it through the panel', async () => {
    show('products', productAnswers([product(1)]), ['products.view', 'products.import']);
    const importButton = await screen.findByRole('button', { name: fr['crud.import'] });
    fireEvent.click(importButton);
    expect(screen.getByRole('region', { name: fr.importProducts })).toBeTruthy();
    fireEvent.click(importButton);
    expect(screen.queryByRole('region', { name: fr.importProducts })).toBeNull();

    fireEvent.click(importButton);
    chooseFile();
    await waitFor(() => expect(button(fr.preview).disabled).toBe(false));
    fireEvent.click(importButton);
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: fr['workflow.discard'] }));
    expect(screen.queryByRole('region', { name: fr.importProducts })).toBeNull();
  });

  it('master data: the button stays disabled while the panel is open, and a finished import reloads the list', async () => {
    const calls = show(
      'suppliers',
      {
        'catalog.list': () => [],
        'suppliers.preview': () => ({
          entity: 'suppliers',
          policy: 'skip',
          review_hash: 'h',
          rows: [{ row: 2, action: 'create', existing: false, record: { name: 'Atlas' }, error: null }],
        }),
        'suppliers.import': () => ({ total: 1, valid: 1, existing: 0, created: 1, updated: 0, skipped: 0, rejected: 0, errors: [] }),
      },
      ['suppliers.view', 'suppliers.manage'],
    );
    // The empty list offers the import too.
    fireEvent.click(within(await screen.findByRole('cell')).getByRole('button', { name: fr['crud.import'] }));
    expect(button(fr['crud.import']).disabled).toBe(true);
    chooseFile();
    await waitFor(() => expect(button(fr.preview).disabled).toBe(false));
    fireEvent.click(button(fr.preview));
    fireEvent.click(await screen.findByRole('button', { name: fr.confirmImport }));
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: fr['common.confirm'] }));
    await waitFor(() => expect(operations(calls, 'catalog.list')).toHaveLength(2));
  });

  // The panel's close button goes away with it: the keyboard returns to the button that opened it.
  it.each([
    ['products', false, ['products.view', 'products.import']],
    ['products', true, ['products.view', 'products.import']],
    ['warehouses', false, ['warehouses.view', 'warehouses.manage']],
    ['warehouses', true, ['warehouses.view', 'warehouses.manage']],
  ] as const)('%s: closing the panel (with a file: %s) gives the focus back to the import button', async (entity, withFile, rights) => {
    show(entity, { 'products.search': () => [product(1)], 'catalog.list': () => [{ id: 'w1', name: 'Central', code: 'CEN', active: 1 }] }, [...rights]);
    const importButton = within(document.querySelector('.catalogue-header-actions')!).getByRole('button', { name: fr['crud.import'] });
    await screen.findByText(entity === 'products' ? 'Produit 1' : 'Central');
    fireEvent.click(importButton);
    if (withFile) {
      chooseFile();
      await waitFor(() => expect(button(fr.preview).disabled).toBe(false));
    }
    const close = button(fr['common.close']);
    close.focus();
    fireEvent.click(close);
    if (withFile) fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: fr['workflow.discard'] }));
    await waitFor(() => expect(document.activeElement).toBe(importButton));
  });

  it('offers no supplier import without suppliers.manage', async () => {
    show('suppliers', { 'catalog.list': () => [{ id: 's1', name: 'Atlas', active: 1 }] }, ['suppliers.view']);
    await screen.findByText('Atlas');
    expect(screen.queryByRole('button', { name: fr['crud.import'] })).toBeNull();
  });
});
