import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { fr, type Language } from '../../i18n';
import { todayDate } from '../../shell/formats';
import type { PageId } from '../../shell/navigation';
import { fakeBridge, makeTestI18n, renderWithShell, wholeText, type RecordedCall } from '../../shell/testing';
import { argumentsOf, TestSession } from '../testSession';
import { OperationPage } from './OperationPage';

// Generous limits: the suite often shares a busy machine, and each case walks a whole form.
vi.setConfig({ testTimeout: 30_000 });

type Answers = Record<string, (args: Record<string, unknown>) => unknown>;

const ALL = ['stock.view', 'stock.entry', 'stock.exit', 'stock.transfer', 'stock.adjust', 'products.view', 'warehouses.view', 'suppliers.view', 'clients.view'];

const tea = { id: 'p1', sku: 'THE-01', barcode: '6110001', name: 'Thé vert', unit: 'Pièce', purchase_price: 1250, active: 1 };
const mint = { id: 'p2', sku: 'MEN-02', barcode: null, name: 'Menthe', unit: 'Botte', purchase_price: null, active: 1 };
const tables: Record<string, unknown[]> = {
  warehouses: [
    { id: 'w1', name: 'Central', active: 1 },
    { id: 'w2', name: 'Annexe', active: 1 },
    { id: 'w3', name: 'Fermé', active: 0 },
  ],
  suppliers: [{ id: 's1', name: 'Atlas Import', active: 1 }],
  clients: [{ id: 'c1', name: 'Café Nord', active: 1 }],
};

function answers(extra: Answers = {}): Answers {
  return {
    'products.search': () => [tea, mint],
    'catalog.list': ({ args }) => tables[(args as { entity: string }).entity] ?? [],
    'commercial.documents': () => [],
    'commercial.stock': () => ({ rows: [{ quantity: 4000 }], total: 1 }),
    'products.lookup': ({ args }) => {
      const code = (args as { search: string }).search.toLowerCase();
      return [tea, mint].filter((product) => [product.barcode, product.sku].some((text) => text?.toLowerCase() === code));
    },
    'stock.post': () => ({ id: 'd1', reference: 'ENT-2026-000001' }),
    ...extra,
  };
}

function show(page: PageId, extra: Answers = {}, permissions = ALL, language: Language = 'fr'): RecordedCall[] {
  const calls = fakeBridge(answers(extra));
  renderWithShell(
    <TestSession permissions={permissions}>
      <OperationPage page={page} params={{ create: true }} navigate={() => {}} signOutLocally={() => {}} />
    </TestSession>,
    makeTestI18n(language),
  );
  return calls;
}

const field = (name: string) => document.querySelector<HTMLInputElement | HTMLSelectElement>(`[name="${name}"]`);
const change = (element: Element | null, value: string) => fireEvent.change(element!, { target: { value } });

async function chooseWarehouse(id = 'w1') {
  await screen.findAllByRole('option', { name: 'Central' });
  change(field('warehouse_id'), id);
}

/** Chooses a line's product as a user does: in the line's select, once it has the focus. */
async function chooseProduct(label: string, product: string) {
  const select = screen.getByLabelText(label) as HTMLSelectElement;
  act(() => select.focus());
  await within(select).findAllByRole('option', { name: `${tea.sku} · ${tea.name}` });
  change(select, product);
}

async function fillLine(index: number, product: string, quantity: string, cost?: string) {
  await chooseProduct(`${fr.product_id} ${index}`, product);
  change(screen.getByLabelText(`${fr.quantity} ${index}`), quantity);
  if (cost !== undefined) change(screen.getByLabelText(`${fr.unit_cost} ${index}`), cost);
}

async function submitAndConfirm() {
  fireEvent.click(screen.getByRole('button', { name: fr['rework.validate.entry'] ?? '' }));
  fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: fr['common.confirm'] }));
}

function scan(code: string) {
  const scanner = screen.getByLabelText(fr.scan);
  change(scanner, code);
  fireEvent.keyDown(scanner, { key: 'Enter' });
}

describe('OperationPage: posting', () => {
  it('posts an entry with quantities in thousandths, costs in centimes and an empty reference, then reloads the list', async () => {
    const calls = show('entry');
    await chooseWarehouse();
    change(field('supplier_id'), 's1');
    change(field('reference'), 'BL-77');
    await fillLine(1, 'p1', '2,5', '12,50');
    expect(await screen.findByText(wholeText(`${fr['polish.current']} : 4 Pièce`))).toBeTruthy();
    expect(screen.getByText(wholeText(new RegExp(`${fr['final.lineValue']} : 31,25 MAD$`)), { selector: 'li' })).toBeTruthy();
    await submitAndConfirm();
    await waitFor(() => expect(argumentsOf(calls, 'stock.post')).toHaveLength(1));
    const posted = argumentsOf(calls, 'stock.post')[0];
    expect(posted).toEqual({
      kind: 'entry',
      date: todayDate(),
      reference: '',
      external_reference: 'BL-77',
      request_id: expect.stringMatching(/^[0-9a-f-]{36}$/),
      warehouse_id: 'w1',
      reason: 'opening',
      notes: '',
      destination_id: null,
      supplier_id: 's1',
      client_id: null,
      lines: [{ product_id: 'p1', quantity: 2500, unit_cost: 1250 }],
    });
    expect(await screen.findByText(fr.posted)).toBeTruthy();
    await waitFor(() => expect(argumentsOf(calls, 'commercial.documents')).toHaveLength(2));
    expect(field('scan')).toBeNull();
    // The keyboard is back on the list, at its create button, which opens a form focused on its first field.
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('button', { name: fr.new })));
    fireEvent.click(screen.getByRole('button', { name: fr.new }));
    await waitFor(() => expect(document.activeElement).toBe(field('date')));
  });

  it('keeps the request id after a failure and draws a new one after a success', async () => {
    let attempts = 0;
    const calls = show('entry', { 'stock.post': () => (++attempts === 1 ? Promise.reject('NEGATIVE_STOCK') : { id: 'd1', reference: 'ENT-2026-000001' }) });
    await chooseWarehouse();
    await fillLine(1, 'p1', '1');
    await submitAndConfirm();
    expect(await screen.findByText(fr['error.NEGATIVE_STOCK'])).toBeTruthy();
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: fr['common.confirm'] }));
    await screen.findByText(fr.posted);
    fireEvent.click(screen.getByRole('button', { name: fr.new }));
    await chooseWarehouse();
    await fillLine(1, 'p1', '1');
    await submitAndConfirm();
    await waitFor(() => expect(argumentsOf(calls, 'stock.post')).toHaveLength(3));
    const [failed, retried, next] = argumentsOf(calls, 'stock.post').map((args) => args.request_id);
    expect(retried).toBe(failed);
    expect(next).not.toBe(failed);
  });

  it.each([
    ['entry', '0'],
    ['entry', '1,2345'],
    ['entry', '-2'],
    ['entry', ''],
  ] as const)('refuses a %s quantity of "%s" before sending anything', async (kind, quantity) => {
    const calls = show(kind);
    await chooseWarehouse();
    await fillLine(1, 'p1', quantity);
    fireEvent.click(screen.getByRole('button', { name: fr[`rework.validate.${kind}`] }));
    expect(await screen.findByText(fr['error.INVALID_INPUT'])).toBeTruthy();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(argumentsOf(calls, 'stock.post')).toHaveLength(0);
  });

  it('accepts a negative quantity in an adjustment and previews the result', async () => {
    const calls = show('adjustment');
    await chooseWarehouse();
    change(field('reason'), 'casse');
    await fillLine(1, 'p1', '-2');
    expect(await screen.findByText(wholeText(new RegExp(`${fr['polish.result']} : 2$`)))).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: fr['rework.validate.adjustment'] }));
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: fr['common.confirm'] }));
    await waitFor(() => expect(argumentsOf(calls, 'stock.post')).toHaveLength(1));
    expect(argumentsOf(calls, 'stock.post')[0]).toMatchObject({ kind: 'adjustment', reason: 'casse', lines: [{ product_id: 'p1', quantity: -2000, unit_cost: null }] });
  });

  it('refuses the same product on two lines', async () => {
    const calls = show('exit');
    await chooseWarehouse();
    await fillLine(1, 'p1', '1');
    fireEvent.click(screen.getByRole('button', { name: fr.addLine }));
    await fillLine(2, 'p1', '2');
    fireEvent.click(screen.getByRole('button', { name: fr['rework.validate.exit'] }));
    expect(await screen.findByText(fr['error.INVALID_INPUT'])).toBeTruthy();
    expect(argumentsOf(calls, 'stock.post')).toHaveLength(0);
  });
});

describe('OperationPage: required choices', () => {
  it('ties every choice to its label', async () => {
    show('exit');
    await chooseWarehouse();
    const labelled = [fr.warehouse_id, fr.reason, fr.client_id, fr.date].map((label) => screen.getByLabelText(label).getAttribute('name'));
    expect(labelled).toEqual(['warehouse_id', 'reason', 'client_id', 'date']);
    change(field('reason'), 'supplierReturn');
    expect(screen.getByLabelText(fr.supplier_id).getAttribute('name')).toBe('supplier_id');
  });

  it.each(['entry', 'transfer'] as const)('a %s cannot be confirmed without a warehouse', async (kind) => {
    const calls = show(kind);
    await fillLine(1, 'p1', '1');
    expect((field('warehouse_id') as HTMLSelectElement).required).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: fr[`rework.validate.${kind}`] }));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(argumentsOf(calls, 'stock.post')).toHaveLength(0);
  });
});

describe('OperationPage: scanner', () => {
  it('adds a line for a scanned code and one unit for each further scan', async () => {
    const calls = show('entry');
    await chooseWarehouse();
    for (let scans = 0; scans < 3; scans++) {
      scan('6110001');
      await waitFor(() => expect(argumentsOf(calls, 'products.lookup')).toHaveLength(scans + 1));
    }
    await waitFor(() => expect((screen.getByLabelText(`${fr.quantity} 1`) as HTMLInputElement).value).toBe('3,000'));
    expect((screen.getByLabelText(`${fr.unit_cost} 1`) as HTMLInputElement).value).toBe('12,50');
    expect(screen.queryByLabelText(`${fr.product_id} 2`)).toBeNull();
    await submitAndConfirm();
    await waitFor(() => expect(argumentsOf(calls, 'stock.post')).toHaveLength(1));
    expect(argumentsOf(calls, 'stock.post')[0].lines).toEqual([{ product_id: 'p1', quantity: 3000, unit_cost: 1250 }]);
  });

  // The look-up answers active products only; the catalogue search also finds archived ones, as the engine does.
  const oldTea = { id: 'p9', sku: 'THE-09', barcode: '6110009', name: 'Thé noir', unit: 'Pièce', purchase_price: 900, active: 0 };
  const searchCatalogue = (request: Record<string, unknown>) => {
    const { search = '', active = '' } = request.args as { search?: string; active?: string };
    const wanted = search.toLowerCase();
    return [tea, mint, oldTea].filter(
      (product) =>
        (active === '' || String(product.active) === active) &&
        [product.sku, product.barcode ?? '', product.name].some((text) => text.toLowerCase().includes(wanted)),
    );
  };

  it.each([
    ['fr', 'that no product has an unknown code', 'inconnu', 'error.UNKNOWN_BARCODE'],
    ['ar', 'that no product has an unknown code', 'inconnu', 'error.UNKNOWN_BARCODE'],
    ['fr', 'that the product of an archived barcode is archived', '6110009', 'error.INACTIVE_REFERENCE'],
    ['ar', 'that the product of an archived barcode is archived', '6110009', 'error.INACTIVE_REFERENCE'],
    ['fr', 'that the product of an archived SKU in other letters is archived', 'the-09', 'error.INACTIVE_REFERENCE'],
  ] as const)('in %s, says %s and leaves the lines alone', async (language, _case, code, key) => {
    const { t } = makeTestI18n(language);
    show('entry', { 'products.search': searchCatalogue }, ALL, language);
    await chooseProduct(`${t('product_id')} 1`, 'p2');
    change(screen.getByLabelText(`${t('quantity')} 1`), '4');
    const scanner = screen.getByLabelText(t('scan'));
    change(scanner, code);
    fireEvent.keyDown(scanner, { key: 'Enter' });
    const notice = await screen.findByRole('alert');
    expect(notice.textContent).toContain(t(key));
    for (const other of ['error.UNKNOWN_BARCODE', 'error.INACTIVE_REFERENCE', 'common.errorOccurred'].filter((other) => other !== key))
      expect(notice.textContent).not.toContain(t(other));
    expect((screen.getByLabelText(`${t('product_id')} 1`) as HTMLSelectElement).value).toBe('p2');
    expect((screen.getByLabelText(`${t('quantity')} 1`) as HTMLInputElement).value).toBe('4');
    expect(screen.queryByLabelText(`${t('product_id')} 2`)).toBeNull();
  });
});

describe('OperationPage: lines', () => {
  const label = (product: { sku: string; name: string }) => `${product.sku} · ${product.name}`;
  const offered = (line: number) => within(screen.getByLabelText(`${fr.product_id} ${line}`)).getAllByRole('option').map((option) => option.textContent);

  it('shows each line its own product and lists the products only in the line being chosen', async () => {
    const calls = show('entry', { 'products.search': ({ args }) => ((args as { search?: string }).search === 'men' ? [mint] : [tea, mint]) });
    await chooseWarehouse();
    scan('6110001');
    scan('MEN-02');
    await screen.findByLabelText(`${fr.product_id} 2`);
    expect(offered(1)).toEqual([fr.select, label(tea)]);
    expect(offered(2)).toEqual([fr.select, label(mint)]);
    // A search that no longer finds the first line's product leaves it on its line.
    change(field('search'), 'men');
    await waitFor(() => expect(argumentsOf(calls, 'products.search').at(-1)).toMatchObject({ search: 'men' }));
    act(() => (screen.getByLabelText(`${fr.product_id} 1`) as HTMLSelectElement).focus());
    await waitFor(() => expect(offered(1)).toEqual([fr.select, label(tea), label(mint)]));
    expect(offered(2)).toEqual([fr.select, label(mint)]);
    act(() => (screen.getByLabelText(`${fr.product_id} 2`) as HTMLSelectElement).focus());
    expect(offered(1)).toEqual([fr.select, label(tea)]);
    expect((screen.getByLabelText(`${fr.product_id} 1`) as HTMLSelectElement).value).toBe('p1');
    expect(offered(2)).toEqual([fr.select, label(mint)]);
  });
});

describe('OperationPage: availability', () => {
  it('asks only for the products it does not hold yet for the warehouse, and for all of them when the confirmation opens', async () => {
    const calls = show('exit');
    await chooseWarehouse();
    const asked = () => argumentsOf(calls, 'commercial.stock').map(({ warehouse_id, product_id }) => `${warehouse_id} ${product_id}`);
    scan('6110001');
    await waitFor(() => expect(asked()).toEqual(['w1 p1']));
    scan('MEN-02');
    await waitFor(() => expect(asked()).toEqual(['w1 p1', 'w1 p2']));
    // One more unit on a line changes no product: nothing to ask.
    scan('6110001');
    await screen.findByDisplayValue('2,000');
    await new Promise((resolve) => setTimeout(resolve, 400));
    expect(asked()).toEqual(['w1 p1', 'w1 p2']);
    expect(screen.getAllByText(wholeText(`${fr['polish.current']} : 4 Pièce`))).toHaveLength(1);

    // The confirmation refreshes every chosen product once.
    fireEvent.click(screen.getByRole('button', { name: fr['rework.validate.exit'] }));
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: fr['common.cancel'] }));
    await waitFor(() => expect(asked()).toHaveLength(4));
    expect(asked().slice(2).sort()).toEqual(['w1 p1', 'w1 p2']);

    // Another warehouse: none of its figures is held yet.
    change(field('warehouse_id'), 'w2');
    await waitFor(() => expect(asked()).toHaveLength(6));
    expect(asked().slice(4).sort()).toEqual(['w2 p1', 'w2 p2']);
    await new Promise((resolve) => setTimeout(resolve, 400));
    expect(asked()).toHaveLength(6);
  });
});

describe('OperationPage: fields by kind', () => {
  it('swaps the client field for the supplier field on a supplier return and sends the hidden one as null', async () => {
    const calls = show('exit');
    await chooseWarehouse();
    await screen.findAllByRole('option', { name: 'Café Nord' });
    change(field('client_id'), 'c1');
    change(field('reason'), 'supplierReturn');
    expect(field('client_id')).toBeNull();
    change(field('supplier_id'), 's1');
    await fillLine(1, 'p2', '1');
    fireEvent.click(screen.getByRole('button', { name: fr['rework.validate.exit'] }));
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: fr['common.confirm'] }));
    await waitFor(() => expect(argumentsOf(calls, 'stock.post')).toHaveLength(1));
    expect(argumentsOf(calls, 'stock.post')[0]).toMatchObject({ reason: 'supplierReturn', supplier_id: 's1', client_id: null });
  });

  it('offers every other active warehouse as destination and asks for one before it sends', async () => {
    const calls = show('transfer');
    await chooseWarehouse();
    const destinations = within(field('destination_id')!).getAllByRole('option').map((option) => option.textContent);
    expect(destinations).toEqual([fr.select, 'Annexe']);
    await fillLine(1, 'p2', '1');
    fireEvent.click(screen.getByRole('button', { name: fr['rework.validate.transfer'] }));
    expect((await screen.findByRole('alert')).textContent).toBe(fr['common.errors.required']);
    expect(document.activeElement).toBe(field('destination_id'));
    expect(screen.queryByRole('dialog')).toBeNull();
    change(field('destination_id'), 'w2');
    fireEvent.click(screen.getByRole('button', { name: fr['rework.validate.transfer'] }));
    const dialog = await screen.findByRole('dialog');
    expect(dialog.textContent).toContain(`${fr['polish.destination']} : Annexe`);
    fireEvent.click(within(dialog).getByRole('button', { name: fr['common.confirm'] }));
    await waitFor(() => expect(argumentsOf(calls, 'stock.post')).toHaveLength(1));
    expect(argumentsOf(calls, 'stock.post')[0]).toMatchObject({ destination_id: 'w2', supplier_id: null, client_id: null, reason: 'transferReason' });
  });

  // A source, product or destination archived meanwhile, or two warehouses that became one: each refusal says what it is.
  it.each(['INACTIVE_REFERENCE', 'INVALID_TRANSFER'])('a transfer refused with %s says so in its own words', async (code) => {
    show('transfer', { 'stock.post': () => Promise.reject(code) });
    await chooseWarehouse();
    change(field('destination_id'), 'w2');
    await fillLine(1, 'p2', '1');
    fireEvent.click(screen.getByRole('button', { name: fr['rework.validate.transfer'] }));
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: fr['common.confirm'] }));
    expect((await screen.findByRole('alert')).textContent).toContain(fr[`error.${code}`]);
  });

  it('asks for no availability without stock.view and shows "—"', async () => {
    const calls = show('exit', {}, ALL.filter((permission) => permission !== 'stock.view'));
    await chooseWarehouse();
    await fillLine(1, 'p1', '1');
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(argumentsOf(calls, 'commercial.stock')).toHaveLength(0);
    expect(screen.getByText(wholeText(`${fr['polish.current']} : — Pièce`))).toBeTruthy();
  });
});

describe('OperationPage: product search', () => {
  it('offers every product the search found, however the engine folded its letters', async () => {
    const screw = { id: 'p3', sku: 'VIS-03', barcode: null, name: 'Straße Schraube', unit: 'Pièce', purchase_price: 100, active: 1 };
    const net = { id: 'p4', sku: 'FIL-04', barcode: null, name: 'ﬁlet de pêche', unit: 'Pièce', purchase_price: 100, active: 1 };
    show('entry', {
      'products.search': ({ args }) => ({ strasse: [screw], filet: [net] })[(args as { search: string }).search] ?? [tea, mint],
    });
    await chooseWarehouse();
    for (const [search, found] of [
      ['strasse', screw],
      ['filet', net],
    ] as const) {
      act(() => field('search')!.focus());
      change(field('search'), search);
      act(() => (screen.getByLabelText(`${fr.product_id} 1`) as HTMLSelectElement).focus());
      expect(await screen.findByRole('option', { name: `${found.sku} · ${found.name}` })).toBeTruthy();
    }
  });
});

describe('OperationPage: leaving the form', () => {
  it('asks before the back button drops typed changes, and leaves a clean form at once', async () => {
    show('entry');
    await chooseWarehouse();
    fireEvent.click(screen.getByRole('button', { name: fr['workflow.entry.back'] }));
    const dialog = await screen.findByRole('dialog');
    expect(dialog.textContent).toContain(fr['workflow.discard.title']);
    fireEvent.click(within(dialog).getByRole('button', { name: fr['workflow.continue'] }));
    expect(field('warehouse_id')?.value).toBe('w1');
    fireEvent.click(screen.getByRole('button', { name: fr['common.cancel'] }));
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: fr['workflow.discard'] }));
    await waitFor(() => expect(field('warehouse_id')).toBeNull());
    fireEvent.click(screen.getByRole('button', { name: fr.new }));
    fireEvent.click(await screen.findByRole('button', { name: fr['workflow.entry.back'] }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(field('scan')).toBeNull();
  });

  it.each(['scan', 'search'])('asks before leaving while the %s field holds text, and not once it is emptied', async (name) => {
    show('entry');
    change(field(name), '6110');
    fireEvent.click(screen.getByRole('button', { name: fr['workflow.entry.back'] }));
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: fr['workflow.continue'] }));
    change(field(name), '');
    fireEvent.click(screen.getByRole('button', { name: fr['workflow.entry.back'] }));
    await waitFor(() => expect(field('scan')).toBeNull());
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
