import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { fr, type Language } from '../../i18n';
import { todayDate } from '../../shell/formats';
import { fakeBridge, makeTestI18n, renderWithShell, type RecordedCall } from '../../shell/testing';
import { argumentsOf, TestSession } from '../testSession';
import { AnalysisScreen } from './AnalysisScreen';
import type { AnalysisPage, ReportResult } from './model';

const allRights = ['reports.view', 'reports.export', 'stock.view', 'products.view', 'warehouses.view', 'categories.view'];

const stockRow = (index: number, alert = 'ok') => ({
  product_id: `p${index}`,
  warehouse_id: 'w1',
  name: `Produit ${index}`,
  sku: `SKU-${index}`,
  warehouse: 'Central',
  unit: 'Pièce',
  quantity: 2000,
  purchase_price: 150,
  minimum_stock: 0,
  reorder_threshold: 0,
  alert,
});

const reply = (overrides: Partial<ReportResult> = {}): ReportResult => ({
  report: 'stock',
  rows: [],
  total: 0,
  summary: { valuationCentimes: '0', quantity: '0', lowCount: 0 },
  unitQuantities: [],
  company: [],
  ...overrides,
});

interface Setup {
  page: AnalysisPage;
  permissions?: string[];
  initialAlert?: string;
  report?: (args: Record<string, unknown>) => unknown;
  extra?: Record<string, (args: Record<string, unknown>) => unknown>;
  language?: Language;
}

function show({ page, permissions = allRights, initialAlert, report = () => reply(), extra = {}, language = 'fr' }: Setup): RecordedCall[] {
  const calls = fakeBridge({
    'catalog.list': (args) => (args.args as { entity: string }).entity === 'warehouses' ? [{ id: 'w1', name: 'Central' }] : [{ id: 'c1', name: 'Boissons' }],
    'products.search': () => [{ id: 'p1', name: 'Produit 1' }],
    'commercial.report': (args) => report(args.args as Record<string, unknown>),
    ...extra,
  });
  renderWithShell(
    <TestSession permissions={permissions}>
      <AnalysisScreen page={page} initialAlert={initialAlert} />
    </TestSession>,
    makeTestI18n(language),
  );
  return calls;
}

const reports = (calls: RecordedCall[]) => argumentsOf(calls, 'commercial.report');
const lastReport = (calls: RecordedCall[]) => reports(calls).at(-1) ?? {};
/** Unfolds the filter panel, which starts folded. */
const openFilters = () => fireEvent.click(screen.getByRole('button', { name: new RegExp(`^${fr['analysis.filters']}`) }));

describe('AnalysisScreen loading', () => {
  it('loads the alerts page with the low filter and reloads from page 0 when the state changes', async () => {
    const calls = show({ page: 'alerts' });
    await waitFor(() => expect(reports(calls)).toHaveLength(1));
    expect(lastReport(calls)).toMatchObject({ report: 'stock', alert: 'low', limit: 50, offset: 0 });
    fireEvent.change(screen.getByLabelText(fr['uxfinal.stockState']), { target: { value: 'out' } });
    await waitFor(() => expect(reports(calls)).toHaveLength(2));
    expect(lastReport(calls)).toMatchObject({ report: 'stock', alert: 'out', offset: 0 });
  });

  it('folds the filters away at first and counts those in use on their button', async () => {
    show({ page: 'alerts' });
    const button = screen.getByRole('button', { name: `${fr['analysis.filters']} 1` });
    expect(button.getAttribute('aria-expanded')).toBe('false');
    expect(screen.queryByRole('combobox', { name: fr['uxfinal.stockState'] })).toBeNull();
    fireEvent.click(button);
    expect(button.getAttribute('aria-expanded')).toBe('true');
    expect(screen.getByRole('combobox', { name: fr['uxfinal.stockState'] })).toBeTruthy();
  });

  it('starts from the state handed over by the frame', async () => {
    const calls = show({ page: 'alerts', initialAlert: 'out' });
    await waitFor(() => expect(lastReport(calls)).toMatchObject({ alert: 'out' }));
  });

  it('pages on the server: 120 rows give three pages and the third asks offset 100', async () => {
    const calls = show({ page: 'stock', report: () => reply({ rows: [stockRow(1)], total: 120 }) });
    expect(await screen.findByText('1 / 3')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: fr.next }));
    await waitFor(() => expect(lastReport(calls)).toMatchObject({ offset: 50 }));
    await screen.findByText('2 / 3');
    fireEvent.click(screen.getByRole('button', { name: fr.next }));
    await waitFor(() => expect(lastReport(calls)).toMatchObject({ offset: 100 }));
  });

  it('sends one product search and one report after quick typing', async () => {
    const calls = show({ page: 'stock' });
    await waitFor(() => expect(reports(calls)).toHaveLength(1));
    const field = screen.getByLabelText(fr.search);
    for (const text of ['e', 'ea', 'eau']) fireEvent.change(field, { target: { value: text } });
    await waitFor(() => expect(reports(calls)).toHaveLength(2));
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(reports(calls).map((args) => args.search)).toEqual(['', 'eau']);
    expect(argumentsOf(calls, 'products.search').map((args) => args.search)).toEqual(['', 'eau']);
  });

  it('shows a failed load with a retry button that asks again', async () => {
    let answers = 0;
    const calls = show({
      page: 'stock',
      report: () => {
        answers += 1;
        if (answers === 1) throw 'STORAGE_ERROR';
        return reply({ rows: [stockRow(1)], total: 1 });
      },
    });
    expect(await screen.findByText(fr['error.STORAGE_ERROR'])).toBeTruthy();
    fireEvent.click(await screen.findByRole('button', { name: fr['ux.retry'] }));
    await waitFor(() => expect(reports(calls)).toHaveLength(2));
    expect(within(await screen.findByRole('table')).getByText('Produit 1')).toBeTruthy();
  });
});

describe('AnalysisScreen reports page', () => {
  it('choosing a report clears dates, kind and search but keeps the warehouse', async () => {
    const calls = show({ page: 'reports' });
    fireEvent.click(await screen.findByRole('button', { name: new RegExp(fr.report_movements) }));
    openFilters();
    fireEvent.change(await screen.findByLabelText(fr.periodFrom), { target: { value: '2026-01-01' } });
    fireEvent.change(screen.getByLabelText(fr.search), { target: { value: 'eau' } });
    await screen.findByRole('option', { name: 'Central' });
    fireEvent.change(screen.getByLabelText(fr.warehouse_id), { target: { value: 'w1' } });
    await waitFor(() => expect(lastReport(calls)).toMatchObject({ report: 'movements', from: '2026-01-01', search: 'eau', warehouse_id: 'w1' }));
    fireEvent.click(screen.getByRole('button', { name: new RegExp(fr.report_entries) }));
    await waitFor(() => expect(lastReport(calls)).toMatchObject({ report: 'entries', from: '', search: '', kind: '', warehouse_id: 'w1', offset: 0 }));
  });

  it('shows inventory differences and no search field in the inventory view', async () => {
    show({ page: 'reports', report: (args) => (args.report === 'inventory' ? { rows: [], total: 3, summary: { lines: 3, uncounted: 1, differences: 2 } } : reply()) });
    fireEvent.click(await screen.findByRole('button', { name: new RegExp(fr.report_inventory) }));
    expect(await screen.findByText(fr.uncounted)).toBeTruthy();
    expect(screen.queryByLabelText(fr.search)).toBeNull();
    await waitFor(() => expect(screen.getByText(fr.differences).parentElement?.textContent).toContain('2'));
  });
});

describe('AnalysisScreen rights and actions', () => {
  it('hides the export without reports.export and leaves lists empty without their view rights', async () => {
    const calls = show({ page: 'stock', permissions: ['reports.view', 'stock.view'] });
    await waitFor(() => expect(reports(calls)).toHaveLength(1));
    expect(screen.queryByRole('button', { name: fr['polish.exportCsv'] })).toBeNull();
    expect(argumentsOf(calls, 'catalog.list')).toEqual([]);
    expect(argumentsOf(calls, 'products.search')).toEqual([]);
    openFilters();
    expect(within(screen.getByLabelText(fr.warehouse_id)).getAllByRole('option')).toHaveLength(1);
  });

  it('exports the movements with every matching row under a dated name', async () => {
    const calls = show({
      page: 'movements',
      extra: {
        'plugin:dialog|save': () => '/tmp/movements.csv',
        'commercial.export': () => ({ csv: '', rows: 0 }),
      },
    });
    await waitFor(() => expect(reports(calls)).toHaveLength(1));
    fireEvent.click(screen.getByRole('button', { name: fr['polish.exportCsv'] }));
    expect(await screen.findByText(fr['polish.exportSaved'])).toBeTruthy();
    const dialog = calls.find((call) => call.cmd === 'plugin:dialog|save');
    expect((dialog?.args.options as { defaultPath: string }).defaultPath).toBe(`DepotOne-movements_${todayDate()}.csv`);
    expect(argumentsOf(calls, 'commercial.export')[0]).toMatchObject({ report: 'movements', offset: 0, path: '/tmp/movements.csv' });
  });

  it('prints every matching row with the report figures and the filters by name', async () => {
    const printed = { ...stockRow(1, 'minimum'), quantity: 1500, purchase_price: 999, minimum_stock: null };
    const company = [
      { key: 'company', value: 'Korvel SARL' },
      { key: 'currency', value: 'MAD' },
      { key: 'timezone', value: '' },
    ];
    const calls = show({
      page: 'stock',
      report: (args) =>
        args.for_print
          ? reply({ rows: [printed], total: 1, summary: { valuationCentimes: '1499' }, unitQuantities: [{ unit: 'Pièce', quantity: '1500' }], company })
          : reply({ rows: [stockRow(1)], total: 1 }),
      extra: { stock_document: () => ({ ok: true }) },
    });
    openFilters();
    await within(screen.getByLabelText(fr.warehouse_id)).findByRole('option', { name: 'Central' });
    fireEvent.change(screen.getByLabelText(fr.warehouse_id), { target: { value: 'w1' } });
    await waitFor(() => expect(lastReport(calls)).toMatchObject({ warehouse_id: 'w1' }));
    fireEvent.click(screen.getByRole('button', { name: fr['rework.print'] }));
    expect(await screen.findByText(fr['rework.printOpened'])).toBeTruthy();
    expect(lastReport(calls)).toMatchObject({ report: 'stock', warehouse_id: 'w1', limit: 2000, offset: 0, for_print: true });
    const job = calls.find((call) => call.cmd === 'stock_document')?.args;
    expect(job).toMatchObject({ action: 'print', args: { title: fr.stock, language: 'fr', orientation: 'landscape' } });
    const args = job?.args as { headers: string[]; rows: unknown[][]; details: string[] };
    const columns = ['name', 'sku', 'warehouse', 'unit', 'quantity', 'minimum_stock', 'reorder_threshold', 'valuation', 'alert'];
    expect(args.headers).toEqual(columns.map((column) => fr[column === 'alert' ? 'alerts' : column]));
    expect(args.rows).toEqual([['Produit 1', 'SKU-1', 'Central', 'Pièce', '1,5', '', '0', '14,99 MAD', fr.minimum]]);
    expect(args.details).toEqual([
      `${fr.currency}: MAD`,
      fr['final.report.stock'],
      'Nombre de lignes : 1',
      `${fr.valuation}: 14,99 MAD`,
      fr.valuationHint,
      'Pièce: 1,5',
      `${fr.warehouse_id}: Central`,
    ]);
  });

  it('prints at most 2000 rows: a larger report fails with PRINT_LIMIT and, once shown, disables the print buttons but not the CSV export', async () => {
    const calls = show({ page: 'stock', report: (args) => reply({ total: args.for_print || args.search === 'eau' ? 2001 : 2000 }) });
    await waitFor(() => expect(reports(calls)).toHaveLength(1));
    fireEvent.click(screen.getByRole('button', { name: fr['rework.preview'] }));
    expect((await screen.findByRole('alert')).textContent).toBe(fr['error.PRINT_LIMIT']);
    expect(calls.some((call) => call.args.operation === 'commercial.print')).toBe(false);

    fireEvent.change(screen.getByLabelText(fr.search), { target: { value: 'eau' } });
    await waitFor(() => expect((screen.getByRole('button', { name: fr['rework.pdf'] }) as HTMLButtonElement).disabled).toBe(true));
    for (const key of ['rework.preview', 'rework.print']) expect((screen.getByRole('button', { name: fr[key] }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('button', { name: fr['polish.exportCsv'] }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('opens the detail of a movement row; its code and reference are kept whole, cut at their end with their text as a tooltip', async () => {
    const movement = { id: 'm1', kind: 'entry', date: '2026-02-01', sku: 'CAFE-ARABICA-MOULU-1KG-PREMIUM', product: 'Eau', warehouse: 'Central', quantity: 1000, before_quantity: null, after_quantity: 1000, reference: 'ENT-2026-000001' };
    show({ page: 'movements', report: () => reply({ report: 'movements', rows: [movement], total: 1, summary: { entries: 1000, exits: 0 }, unitMovements: [{ unit: 'Pièce', entries: 1000, exits: 0 }] }) });
    expect(await screen.findByText(fr['analysis.unitFlows'])).toBeTruthy();
    fireEvent.click(await screen.findByRole('button', { name: fr.open }));
    const detail = await screen.findByRole('region', { name: fr['polish.movementDetail'] });
    expect(within(detail).getAllByText('—').length).toBeGreaterThan(0);
    for (const code of ['ENT-2026-000001', 'CAFE-ARABICA-MOULU-1KG-PREMIUM']) {
      const shown = within(detail).getByText(code);
      expect(shown.className).toBe('truncate');
      expect(shown.getAttribute('title')).toBe(code);
      expect(shown.getAttribute('dir')).toBe('ltr');
    }
  });
});

describe('AnalysisScreen rows', () => {
  it('opens the product detail of a stock row and switches to every column', async () => {
    const calls = show({
      page: 'stock',
      report: () => reply({ rows: [stockRow(1)], total: 1 }),
      extra: { 'products.detail': () => ({ record: { id: 'p1', name: 'Produit 1', sku: 'SKU-1' }, stock: { rows: [], total: 0 }, movements: { rows: [] } }) },
    });
    const table = await screen.findByRole('table');
    expect(within(table).queryByText('SKU-1')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: fr['analysis.showColumns'] }));
    expect(within(table).getByText('SKU-1')).toBeTruthy();
    expect(within(table).getByRole('columnheader', { name: fr['crud.reference'] })).toBeTruthy();
    fireEvent.click(within(table).getByRole('button', { name: fr.open }));
    await waitFor(() => expect(argumentsOf(calls, 'products.detail')[0]).toMatchObject({ id: 'p1' }));
    // A product's detail is labelled as such wherever it is opened from.
    expect(screen.getByRole('button', { name: fr['workflow.products.back'] })).toBeTruthy();
  });

  it('offers no product detail without products.view', async () => {
    show({ page: 'stock', permissions: ['reports.view'], report: () => reply({ rows: [stockRow(1)], total: 1 }) });
    const table = await screen.findByRole('table');
    expect(within(table).queryByRole('button', { name: fr.open })).toBeNull();
  });
});

describe('AnalysisScreen ledger notes', () => {
  // A reversal's note is written by the engine in English; the same words typed
  // on a document that reverses nothing, or quoted in a note, are the user's.
  const userNote = 'Contrôle après Reversal: ENT-2026-000001';
  const typedNote = 'Reversal: ENT-2026-000001';
  const movement = (id: string, document: string, reference: string, notes: string) => ({ id, document_id: document, kind: 'adjustment', document_kind: 'adjustment', date: '2026-02-01', sku: 'EAU-1', product: 'Eau', warehouse: 'Central', quantity: -1000, after_quantity: 0, reference, operator: 'Amina', notes });
  const rows = [
    movement('m1', 'd2', 'AJU-2026-000001', 'Reversal: ENT-2026-000001'),
    movement('m2', 'd3', 'AJU-2026-000002', userNote),
    movement('m3', 'd4', 'AJU-2026-000003', typedNote),
    movement('m4', 'd2', 'AJU-2026-000001', 'Reversal: ENT-2026-000001'),
  ];
  const documents: Record<string, unknown> = {
    d2: { header: { id: 'd2', kind: 'adjustment', status: 'validated', notes: typedNote }, lines: [], company: [], related: [{ id: 'd1', reference: 'ENT-2026-000001' }] },
    d4: { header: { id: 'd4', kind: 'adjustment', status: 'validated', notes: typedNote }, lines: [], company: [], related: [] },
  };

  it.each(['fr', 'ar'] as const)('in %s, show a reversal\'s note in the page language in the table, the detail and the printed rows, and typed words as typed', async (language) => {
    const { t } = makeTestI18n(language);
    const shownNote = t('documentNote.reversal', { reference: 'ENT-2026-000001' });
    const calls = show({
      page: 'movements',
      language,
      report: () => reply({ report: 'movements', rows, total: rows.length, summary: { entries: 0, exits: 4000 } }),
      extra: { 'commercial.document': ({ args }) => documents[(args as { id: string }).id], stock_document: () => ({ ok: true }) },
    });
    const table = await screen.findByRole('table');
    fireEvent.click(await screen.findByRole('button', { name: t('analysis.showColumns') }));
    await waitFor(() => expect(within(table).getAllByText(shownNote)).toHaveLength(2));
    expect(within(table).getByText(userNote)).toBeTruthy();
    expect(within(table).getByText(typedNote)).toBeTruthy();
    // Only the documents whose note could be the engine's are asked about, each once.
    expect(argumentsOf(calls, 'commercial.document').map((args) => args.id).sort()).toEqual(['d2', 'd4']);
    fireEvent.click(within(table).getAllByRole('button', { name: t('open') })[0]);
    expect(within(await screen.findByRole('region', { name: t('polish.movementDetail') })).getByText(shownNote)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: t('common.close') }));
    fireEvent.click(within(table).getAllByRole('button', { name: t('open') })[2]);
    expect(within(await screen.findByRole('region', { name: t('polish.movementDetail') })).getByText(typedNote)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: t('rework.print') }));
    await waitFor(() => expect(calls.some((call) => call.cmd === 'stock_document')).toBe(true));
    const printed = calls.find((call) => call.cmd === 'stock_document')!.args.args as { rows: unknown[][] };
    expect(printed.rows.map((row) => row.at(-1))).toEqual([shownNote, userNote, typedNote, shownNote]);
  });

  it('shows the notes as stored to a user who may not open documents', async () => {
    const calls = show({
      page: 'reports',
      permissions: ['reports.view'],
      report: () => reply({ report: 'movements', rows, total: rows.length, summary: { entries: 0, exits: 4000 } }),
    });
    fireEvent.click(await screen.findByRole('button', { name: new RegExp(fr.report_movements) }));
    const table = await screen.findByRole('table');
    fireEvent.click(await screen.findByRole('button', { name: fr['analysis.showColumns'] }));
    await waitFor(() => expect(within(table).getAllByText(typedNote)).toHaveLength(3));
    expect(argumentsOf(calls, 'commercial.document')).toEqual([]);
  });
});

describe('AnalysisSummary', () => {
  it('counts the page alerts by level and lists non-zero unit totals', async () => {
    show({
      page: 'alerts',
      report: () =>
        reply({
          rows: [stockRow(1, 'out'), stockRow(2, 'out'), stockRow(3, 'reorder')],
          total: 3,
          summary: { valuationCentimes: '123456', quantity: '6000', lowCount: 3 },
          unitQuantities: [
            { unit: 'Kg', quantity: '0' },
            { unit: 'Pièce', quantity: '6000' },
          ],
        }),
    });
    expect(await screen.findByText(fr['analysis.pageAlerts'])).toBeTruthy();
    expect(screen.getByText(`${fr['analysis.out']} 2`)).toBeTruthy();
    expect(screen.getByText(`${fr['analysis.low']} 0`)).toBeTruthy();
    expect(screen.getByText(`${fr['analysis.reorder']} 1`)).toBeTruthy();
    const units = screen.getByText(fr['analysis.units']).parentElement as HTMLElement;
    expect(units.textContent).toContain('Pièce');
    expect(units.textContent).not.toContain('Kg');
  });

  it('says so when every unit total is zero', async () => {
    show({ page: 'stock', report: () => reply({ unitQuantities: [{ unit: 'Kg', quantity: '0' }] }) });
    expect(await screen.findByText(fr['analysis.zeroUnits'])).toBeTruthy();
  });
});
