import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { fr } from '../../i18n';
import { formatDate, todayDate } from '../../shell/formats';
import { fakeBridge, renderWithShell, type RecordedCall } from '../../shell/testing';
import { argumentsOf, TestSession } from '../testSession';
import { InventoryScreen } from './InventoryScreen';
import type { InventoryLine, InventoryRow } from './model';

// Generous limits: the suite often shares a busy machine, and each case walks a whole form.
vi.setConfig({ testTimeout: 30_000 });

type Answers = Record<string, (args: Record<string, unknown>) => unknown>;

const ALL = ['stock.view', 'stock.inventory', 'categories.view', 'warehouses.view'];

const draft: InventoryRow = {
  id: 'i1',
  reference: 'INV-2026-000001',
  date: '2026-12-13',
  warehouse_id: 'w1',
  warehouse: 'Central',
  status: 'draft',
  notes: '',
  created_at: '2026-12-13 09:00:00',
};

const line = (product_id: string, sku: string, expected: number, counted: number | null, notes = ''): InventoryLine => ({
  product_id,
  sku,
  name: `Produit ${sku}`,
  barcode: `611${sku}`,
  expected,
  counted,
  notes,
  unit_id: 'un1',
});

function show(answers: Answers, permissions = ALL): RecordedCall[] {
  const calls = fakeBridge({
    'catalog.list': ({ args }) =>
      (args as { entity: string }).entity === 'warehouses' ? [{ id: 'w1', name: 'Central', active: 1 }] : [{ id: 'c1', name: 'Boissons', active: 1 }],
    ...answers,
  });
  renderWithShell(
    <TestSession permissions={permissions}>
      <InventoryScreen page="inventory" params={{}} navigate={() => {}} signOutLocally={() => {}} />
    </TestSession>,
  );
  return calls;
}

const countField = (sku: string) => screen.getByLabelText(`${fr.counted} ${sku}`) as HTMLInputElement;
const noteField = (sku: string) => screen.getByLabelText(`${fr.notes} ${sku}`) as HTMLInputElement;
const type = (input: HTMLInputElement, value: string) => fireEvent.change(input, { target: { value } });

async function openDraft() {
  fireEvent.click(await screen.findByRole('button', { name: fr.open }));
  await screen.findByLabelText(`${fr.counted} A`);
}

describe('InventoryScreen', () => {
  it('creates an inventory for every category and opens it', async () => {
    let created = false;
    const calls = show({
      'inventory.list': () => (created ? [draft] : []),
      'inventory.create': () => {
        created = true;
        return { id: 'i1' };
      },
      'inventory.lines': () => [line('p1', 'A', 2000, null)],
    });
    fireEvent.click(await screen.findByRole('button', { name: fr.newInventory }));
    await screen.findAllByRole('option', { name: 'Central' });
    const form = document.querySelector('form')!;
    expect(document.activeElement).toBe(within(form).getByLabelText(fr.category_id));
    // Without a warehouse the form is not sent.
    fireEvent.click(within(form).getByRole('button', { name: fr.newInventory }));
    expect(argumentsOf(calls, 'inventory.create')).toEqual([]);
    fireEvent.change(within(form).getByLabelText(fr.warehouse_id), { target: { value: 'w1' } });
    fireEvent.click(within(form).getByRole('button', { name: fr.newInventory }));
    expect(await screen.findByLabelText(`${fr.counted} A`)).toBeTruthy();
    // The counting view opens under the list: the keyboard goes to it.
    expect(document.activeElement).toBe(screen.getByRole('button', { name: fr['workflow.inventory.back'] }));
    expect(argumentsOf(calls, 'inventory.create')).toEqual([{ reference: '', category_id: '', warehouse_id: 'w1', date: todayDate(), notes: '' }]);
    expect(argumentsOf(calls, 'inventory.lines')).toEqual([{ id: 'i1' }]);
  });

  it('saves typed counts, cleared counts and cleared notes, then validates', async () => {
    let stored = [line('p1', 'A', 2000, null), line('p2', 'B', 1000, 3000), line('p3', 'C', 0, null, 'abîmé')];
    const calls = show({
      'inventory.list': () => [draft],
      'inventory.lines': () => stored,
      'inventory.count': () => ({ ok: true }),
      'inventory.validate': () => ({ id: 'd9' }),
    });
    await openDraft();
    expect(countField('B').value).toBe('3,000');
    type(countField('A'), '12,5');
    type(countField('B'), '');
    type(noteField('C'), '');
    const validate = screen.getByRole('button', { name: fr.validateInventory });
    expect(validate.hasAttribute('disabled')).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: fr.saveCounts }));
    await waitFor(() => expect(argumentsOf(calls, 'inventory.count')).toHaveLength(1));
    expect(argumentsOf(calls, 'inventory.count')[0]).toEqual({
      id: 'i1',
      lines: [
        { product_id: 'p1', counted: 12500 },
        { product_id: 'p2', counted: null },
        { product_id: 'p3', counted: null },
      ],
    });
    // Saved, but two lines are still uncounted.
    await waitFor(() => expect(screen.queryByText(fr['polish.unsaved'])).toBeNull());
    expect(validate.hasAttribute('disabled')).toBe(true);

    type(countField('B'), '1');
    type(countField('C'), '0');
    expect(validate.hasAttribute('disabled')).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: fr.saveCounts }));
    await waitFor(() => expect(validate.hasAttribute('disabled')).toBe(false));
    stored = [];
    fireEvent.click(validate);
    const dialog = await screen.findByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: fr['common.confirm'] }));
    await waitFor(() => expect(argumentsOf(calls, 'inventory.validate')).toEqual([{ id: 'i1' }]));
    expect(await screen.findByText(fr.posted)).toBeTruthy();
    await waitFor(() => expect(argumentsOf(calls, 'inventory.list')).toHaveLength(2));
    expect(screen.queryByLabelText(`${fr.counted} A`)).toBeNull();
  });

  it('refuses an unreadable count before sending; validation waits for the save', async () => {
    const calls = show({
      'inventory.list': () => [draft],
      'inventory.lines': () => [line('p1', 'A', 2000, 2000)],
    });
    await openDraft();
    type(countField('A'), '1,2345');
    fireEvent.click(screen.getByRole('button', { name: fr.saveCounts }));
    expect(await screen.findByText(fr['error.INVALID_INPUT'])).toBeTruthy();
    expect(argumentsOf(calls, 'inventory.count')).toHaveLength(0);
    type(countField('A'), '2');
    // Still unsaved: validation waits for the save.
    expect(screen.getByRole('button', { name: fr.validateInventory }).hasAttribute('disabled')).toBe(true);
  });

  it('reports a stale inventory at validation and keeps the view open', async () => {
    show({
      'inventory.list': () => [draft],
      'inventory.lines': () => [line('p1', 'A', 2000, 2000)],
      'inventory.validate': () => Promise.reject('STOCK_CONFLICT'),
    });
    await openDraft();
    fireEvent.click(screen.getByRole('button', { name: fr.validateInventory }));
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: fr['common.confirm'] }));
    expect(await screen.findByText(fr['error.STOCK_CONFLICT'])).toBeTruthy();
    expect(countField('A').value).toBe('2,000');
  });

  it('opens a validated inventory read-only', async () => {
    show({ 'inventory.list': () => [{ ...draft, status: 'validated' }], 'inventory.lines': () => [line('p1', 'A', 2000, 2000, 'ok')] });
    await openDraft();
    expect(countField('A').disabled).toBe(true);
    expect(noteField('A').disabled).toBe(true);
    expect(screen.queryByRole('button', { name: fr.saveCounts })).toBeNull();
    expect(screen.queryByRole('button', { name: fr.validateInventory })).toBeNull();
    expect(screen.getByText(fr['polish.locked'])).toBeTruthy();
    // Printing needs reports.export.
    expect(screen.queryByRole('button', { name: fr['rework.preview'] })).toBeNull();
  });

  it('finds a scanned SKU on a later page and focuses its count field', async () => {
    const many = Array.from({ length: 130 }, (_, index) => line(`p${index}`, String(index).padStart(3, '0'), 1000, null));
    many[0] = line('p0', 'A', 1000, null);
    show({ 'inventory.list': () => [draft], 'inventory.lines': () => many });
    await openDraft();
    const search = screen.getByLabelText(fr.scan) as HTMLInputElement;
    type(search, '611120');
    fireEvent.keyDown(search, { key: 'Enter' });
    await waitFor(() => expect(document.activeElement).toBe(countField('120')));
    expect(search.value).toBe('120');
  });
});

describe('InventoryScreen count sheet', () => {
  const EXPORT = [...ALL, 'reports.export'];
  const printButtons = () => ['rework.preview', 'rework.pdf', 'rework.print'].map((key) => screen.getByRole('button', { name: fr[key] }) as HTMLButtonElement);

  it('prints the stored counts, and not while changes are unsaved', async () => {
    const calls = show(
      { 'inventory.list': () => [draft], 'inventory.lines': () => [line('p1', 'A', 2000, 2500, 'casse'), line('p2', 'B', 1000, null)], stock_document: () => ({ ok: true }) },
      EXPORT,
    );
    await openDraft();
    fireEvent.click(screen.getByRole('button', { name: fr['rework.print'] }));
    expect(await screen.findByText(fr['rework.printOpened'])).toBeTruthy();
    const args = calls.find((call) => call.cmd === 'stock_document')?.args.args as { title: string; headers: string[]; rows: unknown[][]; details: string[] };
    expect(args.title).toBe(`${fr.inventory} · INV-2026-000001`);
    expect(args.headers).toEqual(['sku', 'barcode', 'product_id', 'expected', 'counted', 'difference', 'notes'].map((key) => fr[key]));
    expect(args.rows).toEqual([
      ['A', '611A', 'Produit A', '2', '2,5', '+0,5', 'casse'],
      ['B', '611B', 'Produit B', '1', '—', '—', ''],
    ]);
    expect(args.details.slice(0, 3)).toEqual([`${fr.warehouse}: Central`, `${fr.date}: ${formatDate('2026-12-13')}`, `${fr.status}: ${fr.draft}`]);
    expect(args.details).toHaveLength(4);

    type(countField('B'), '1');
    expect(printButtons().every((button) => button.disabled)).toBe(true);
  });

  it('offers no printing beyond 2000 lines', async () => {
    const many = Array.from({ length: 2001 }, (_, index) => line(`p${index}`, String(index), 1000, 1000));
    show({ 'inventory.list': () => [draft], 'inventory.lines': () => many }, EXPORT);
    fireEvent.click(await screen.findByRole('button', { name: fr.open }));
    await screen.findByLabelText(`${fr.counted} 0`);
    expect(printButtons().every((button) => button.disabled)).toBe(true);
  });
});
