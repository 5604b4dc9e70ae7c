import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { fr } from '../../i18n';
import { categories, chooseRowAction, listOf, openRowMenu, operations, show, type Answers } from './catalogueTestSupport';

const field = (name: string) => document.querySelector<HTMLInputElement>(`[name="${name}"]`)!;
const type = (name: string, value: string) => fireEvent.change(field(name), { target: { value } });
const submit = () => fireEvent.click(screen.getByRole('button', { name: fr.save }));

describe('CatalogueScreen: categories', () => {
  const answers = (extra: Answers = {}): Answers => ({ 'catalog.list': () => categories, ...extra });

  it('lists every row, archived ones included, under the page header', async () => {
    show('categories', answers());
    expect(screen.getByRole('heading', { level: 1, name: fr.categories })).toBeTruthy();
    expect(screen.getByText(fr['crud.categories.subtitle'])).toBeTruthy();
    expect(await screen.findByText('Boissons')).toBeTruthy();
    expect(screen.getByText('Anciens')).toBeTruthy();
    expect(within(screen.getByRole('table')).getByText(fr.inactive)).toBeTruthy();
    fireEvent.change(screen.getByLabelText(fr.status), { target: { value: '1' } });
    expect(screen.queryByText('Anciens')).toBeNull();
  });

  it('creates a record, shows the saved notice and reloads', async () => {
    const calls = show('categories', answers({ 'catalog.save': () => ({ id: 'c3' }) }));
    await screen.findByText('Boissons');
    fireEvent.click(screen.getByRole('button', { name: fr['crud.categories.create'] }));
    type('name', 'Épicerie');
    submit();
    expect(await screen.findByText(fr.saved)).toBeTruthy();
    expect(operations(calls, 'catalog.save')).toEqual([{ entity: 'categories', record: { active: 1, name: 'Épicerie' } }]);
    expect(operations(calls, 'catalog.list')).toHaveLength(2);
    expect(field('name')).toBeNull();
  });

  it('edits a copy of the row and sends it whole', async () => {
    const calls = show('categories', answers({ 'catalog.save': () => ({ id: 'c1' }) }));
    await chooseRowAction('Boissons', fr.edit);
    expect(document.activeElement).toBe(field('name'));
    expect(field('notes').value).toBe('froid');
    type('notes', 'frais');
    submit();
    await screen.findByText(fr.saved);
    expect(operations(calls, 'catalog.save')[0]).toEqual({ entity: 'categories', record: { ...categories[1], notes: 'frais' } });
  });

  it('archives only after confirmation; an archived row is activated again through catalog.save', async () => {
    const calls = show('categories', answers({ 'catalog.delete': () => ({ ok: true }), 'catalog.save': () => ({ id: 'c2' }) }));
    await chooseRowAction('Boissons', fr.archive);
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByText(fr.archiveConfirm)).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: fr['common.cancel'] }));
    expect(operations(calls, 'catalog.delete')).toHaveLength(0);

    await chooseRowAction('Boissons', fr.archive);
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: fr['common.confirm'] }));
    await screen.findByText(fr.saved);
    expect(operations(calls, 'catalog.delete')).toEqual([{ entity: 'categories', id: 'c1' }]);
    expect(screen.queryByRole('dialog')).toBeNull();

    await chooseRowAction('Anciens', fr['uxfinal.activate']);
    await waitFor(() => expect(operations(calls, 'catalog.save')).toEqual([{ entity: 'categories', record: { ...categories[0], active: 1 } }]));
  });

  it('shows a refused save as its translated text and keeps the form open', async () => {
    show('categories', answers({ 'catalog.save': () => Promise.reject('DUPLICATE_REFERENCE') }));
    await screen.findByText('Boissons');
    fireEvent.click(screen.getByRole('button', { name: fr['crud.categories.create'] }));
    type('name', 'Boissons');
    submit();
    expect((await screen.findByRole('alert')).textContent).toContain(fr['error.DUPLICATE_REFERENCE']);
    expect(field('name').value).toBe('Boissons');
  });

  it('a failed load shows the error state with a retry', async () => {
    let attempts = 0;
    show('categories', { 'catalog.list': () => (++attempts === 1 ? Promise.reject('STORAGE_ERROR') : categories) });
    fireEvent.click(await screen.findByRole('button', { name: fr['ux.retry'] }));
    expect(await screen.findByText('Boissons')).toBeTruthy();
  });

  it('empty list: the entity texts, or the no-match texts with a reset while filtered', async () => {
    show('categories', { 'catalog.list': () => [] }, ['categories.view']);
    expect(await screen.findByText(fr['crud.categories.empty'])).toBeTruthy();
    expect(screen.getByText(fr['crud.readOnlyHint'])).toBeTruthy();
    expect(screen.queryByRole('button', { name: fr['crud.categories.create'] })).toBeNull();
    fireEvent.change(screen.getByLabelText(fr.search), { target: { value: 'zz' } });
    fireEvent.click(screen.getByRole('button', { name: fr['crud.reset'] }));
    expect(screen.getByText(fr['crud.categories.empty'])).toBeTruthy();
  });
});

describe('CatalogueScreen: users and roles', () => {
  const operator = {
    id: 'operator',
    name: 'Opérateur',
    active: 1,
    permissions: JSON.stringify(['products.view', 'stock.view', 'stock.entry']),
  };
  const roles = [{ id: 'admin', name: 'Administrator', active: 1, permissions: '["users.manage"]' }, operator];

  it('keeps the built-in administrator role from being edited or archived', async () => {
    show('roles', { 'catalog.list': () => roles });
    // Both entries are disabled, so the menu itself is.
    const trigger = await screen.findByRole('button', { name: `${fr['uxfinal.rowActions']} Administrator` });
    expect((trigger as HTMLButtonElement).disabled).toBe(true);
    expect(within(await openRowMenu('Opérateur')).getByRole('menuitem', { name: fr.edit })).toBeTruthy();
  });

  it('saves the picked permissions as an array: re-checked names move to the end', async () => {
    const calls = show('roles', { 'catalog.list': () => roles, 'catalog.save': () => ({ id: 'operator' }) });
    await chooseRowAction('Opérateur', fr.edit);
    const box = (name: string) => document.querySelector<HTMLInputElement>(`input[value="${name}"]`)!;
    expect(box('stock.entry').checked).toBe(true);
    fireEvent.click(box('products.view'));
    fireEvent.click(box('products.view'));
    submit();
    await screen.findByText(fr.saved);
    expect(operations(calls, 'catalog.save')[0].record).toMatchObject({ permissions: ['stock.view', 'stock.entry', 'products.view'] });
  });

  it('a missing view permission comes back as its translated text', async () => {
    show('roles', { 'catalog.list': () => roles, 'catalog.save': () => Promise.reject('PERMISSION_DEPENDENCY') });
    fireEvent.click(await screen.findByRole('button', { name: fr.new }));
    type('name', 'Magasin');
    fireEvent.click(document.querySelector('input[value="stock.entry"]')!);
    submit();
    expect((await screen.findByRole('alert')).textContent).toContain(fr['error.PERMISSION_DEPENDENCY']);
    expect(field('name').value).toBe('Magasin');
  });

  it('users: the role column names the role; an archived user is reactivated with catalog.save', async () => {
    const user = { id: 'u2', username: 'karim', name: 'Karim', role_id: 'operator', active: 0 };
    const calls = show('users', {
      'catalog.list': listOf({ roles, users: [user] }),
      'catalog.save': () => ({ id: 'u2' }),
    });
    expect(await screen.findByText('Opérateur')).toBeTruthy();
    await chooseRowAction('Karim', fr['uxfinal.activate']);
    await waitFor(() => expect(operations(calls, 'catalog.save')).toEqual([{ entity: 'users', record: { ...user, active: 1 } }]));
  });
});

describe('CatalogueScreen: products', () => {
  const product = {
    id: 'p1',
    sku: 'SKU-1',
    name: 'Thé vert',
    category_id: 'c1',
    unit_id: 'un1',
    unit: 'Pièce',
    quantity: 0,
    purchase_price: 1000,
    sale_price: 1500,
    minimum_stock: 2000,
    maximum_stock: null,
    reorder_threshold: 0,
    active: 1,
  };
  const answers = (extra: Answers = {}): Answers => ({
    'products.search': () => [product],
    'catalog.list': listOf({ categories, units: [{ id: 'un1', name: 'Pièce', active: 1 }] }),
    ...extra,
  });

  it('opens money and thresholds as text and sends them back scaled; an empty maximum is null', async () => {
    const calls = show('products', answers({ 'catalog.save': () => ({ id: 'p1' }) }));
    await chooseRowAction('Thé vert', fr.edit);
    expect(screen.queryByRole('heading', { level: 1 })).toBeNull();
    expect(field('purchase_price').value).toBe('10,00');
    expect(field('maximum_stock').value).toBe('');
    type('sale_price', '12,5');
    submit();
    await screen.findByText(fr.saved);
    expect(operations(calls, 'catalog.save')[0].record).toMatchObject({ sale_price: 1250, minimum_stock: 2000, maximum_stock: null });
  });

  it('an emptied price is refused in the page without a call', async () => {
    const calls = show('products', answers());
    await chooseRowAction('Thé vert', fr.edit);
    type('sale_price', '');
    submit();
    expect((await screen.findByRole('alert')).textContent).toContain(fr['error.INVALID_INPUT']);
    expect(operations(calls, 'catalog.save')).toHaveLength(0);
  });

  it('shows the category name from the reference list; a filter change searches again from the first page', async () => {
    const calls = show('products', answers());
    expect(await screen.findByText('Boissons', { selector: 'td *, td' })).toBeTruthy();
    fireEvent.change(screen.getByLabelText(fr.search), { target: { value: 'th' } });
    fireEvent.change(screen.getByLabelText(fr.category), { target: { value: 'c1' } });
    await waitFor(() => expect(operations(calls, 'products.search')).toHaveLength(2));
    expect(operations(calls, 'products.search')[1]).toEqual({ search: 'th', active: '', category_id: 'c1', unit_id: '', offset: 0, limit: 101 });
  });

  it('shows every product the search found, however the engine folded its letters, and counts them', async () => {
    const found = [
      { ...product, id: 'p2', sku: 'VIS-01', name: 'Straße Schraube' },
      { ...product, id: 'p3', sku: 'FIL-01', name: 'ﬁlet de pêche' },
    ];
    show('products', answers({ 'products.search': ({ args }) => ((args as { search: string }).search === '' ? [product] : found) }));
    await screen.findByText('Thé vert');
    fireEvent.change(screen.getByLabelText(fr.search), { target: { value: 'strasse' } });
    expect(await screen.findByText('Straße Schraube')).toBeTruthy();
    expect(screen.getByText('ﬁlet de pêche')).toBeTruthy();
    expect(screen.getByText('2 résultats')).toBeTruthy();
    expect(screen.queryByText(fr['crud.noMatches'])).toBeNull();
  });

  // A long name would wrap over several lines and push the prices under the row actions.
  it.each([
    ['category', 'Boissons'],
    ['unit', 'Pièce'],
  ])('the %s name is cut by the layout and shown whole as a tooltip', async (_, name) => {
    show('products', answers());
    const cell = await screen.findByText(name, { selector: 'td *, td' });
    expect(cell.className).toBe('truncate');
    expect(cell.getAttribute('title')).toBe(name);
  });

  it('without categories.view the category column reads —', async () => {
    const calls = show('products', answers(), ['products.view', 'units.view']);
    await screen.findByText('Thé vert');
    expect(operations(calls, 'catalog.list').map((args) => args.entity)).toEqual(['units']);
    const row = screen.getByText('Thé vert').closest('tr')!;
    expect(within(row).getAllByText('—').length).toBeGreaterThan(0);
  });

  it('a product with stock history gets the history notice, not an error', async () => {
    const calls = show('products', answers({ 'products.delete': () => Promise.reject('PRODUCT_HAS_HISTORY') }));
    await chooseRowAction('Thé vert', fr['uxfinal.delete']);
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: fr['uxfinal.delete'] }));
    expect(await screen.findByText(fr['uxfinal.historyMessage'])).toBeTruthy();
    expect(operations(calls, 'products.delete')).toEqual([{ id: 'p1', confirmed: true }]);
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: fr['uxfinal.deactivateProduct'] }));
    expect(screen.getByText(fr.archiveConfirm)).toBeTruthy();
  });

  it('asks before an edited product form is cancelled', async () => {
    show('products', answers());
    await chooseRowAction('Thé vert', fr.edit);
    type('name', 'Thé noir');
    fireEvent.click(screen.getByRole('button', { name: fr['common.cancel'] }));
    const dialog = screen.getByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: fr['workflow.discard'] }));
    await act(async () => {});
    expect(field('name')).toBeNull();
    expect(await screen.findByText('Thé vert')).toBeTruthy();
  });
});
