import { fireEvent, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { fr } from '../../i18n';
import { fakeBridge, renderWithShell, type RecordedCall } from '../../shell/testing';
import { TestSession } from '../../shell/testSession';
import { DashboardScreen } from './DashboardScreen';
import type { DashboardSummary } from './summary';

const argumentsOf = (calls: RecordedCall[], operation: string) =>
  calls.filter((call) => call.args.operation === operation).map((call) => call.args.args as Record<string, unknown>);

const summary: DashboardSummary = {
  valuationCentimes: '123456',
  products: 12,
  outOfStock: 0,
  alerts: 3,
  monthly: { entryDocuments: 2, exitDocuments: 1, entries: 7000, exits: 4000 },
  recent: [
    { id: 'm1', date: '2026-12-01', product: 'Thé vert', warehouse: 'Casa', kind: 'entry', quantity: 5000, reference: 'ENT-2026-000001' },
  ],
  warehouses: [{ name: 'Casa', products: 4, quantity: 9000 }],
  top: [{ name: 'Sucre', quantity: 4000 }],
  lowStock: [{ product_id: 'p1', warehouse_id: 'w1', sku: 'TH-1', name: 'Thé vert', warehouse: 'Casa', quantity: 1000, alert: 'low' }],
};

const VIEW = ['stock.view', 'products.view', 'reports.view'];

function show(permissions: string[], answer: () => unknown = () => summary) {
  const navigate = vi.fn();
  const calls = fakeBridge({ dashboard: answer });
  renderWithShell(
    <TestSession permissions={permissions}>
      <DashboardScreen navigate={navigate} />
    </TestSession>,
  );
  return { navigate, calls };
}

const tile = (labelKey: string) =>
  [...document.querySelectorAll<HTMLButtonElement>('.dashboard-tile')].find((button) =>
    button.querySelector('.metric-label')!.textContent!.startsWith(fr[labelKey]),
  )!;

describe('dashboard screen', { timeout: 30_000 }, () => {
  it('shows the figures and leads each tile to its page', async () => {
    const { navigate, calls } = show(VIEW);
    await screen.findByText(fr['micro.quickAnalysis']);
    expect(argumentsOf(calls, 'dashboard')).toEqual([{}]);
    // The entries tile counts documents, not quantities; money keeps its centimes.
    expect(tile('monthEntries').textContent).toBe(`${fr.monthEntries}2`);
    expect(tile('valuation').textContent).toMatch(/^.+1.234,56 MAD$/u);
    const help = document.querySelector('.tile-label-help')!;
    expect([help.textContent, help.getAttribute('title')]).toEqual([`${fr.valuation} ⓘ`, fr['rework.valuationTooltip']]);
    expect(tile('polish.belowThreshold').className).toContain('tile-warning');
    expect(tile('out').className).not.toContain('tile-danger');
    const cases: [string, string, Record<string, unknown> | undefined][] = [
      ['valuation', 'stock', undefined],
      ['polish.activeProducts', 'products', undefined],
      ['out', 'alerts', { alert: 'out' }],
      ['polish.belowThreshold', 'alerts', { alert: 'low' }],
      ['monthExits', 'documents', undefined],
    ];
    for (const [labelKey, page, params] of cases) {
      navigate.mockClear();
      fireEvent.click(tile(labelKey));
      expect(navigate).toHaveBeenCalledWith(page, params);
    }
    expect(screen.getByText('TH-1')).toBeTruthy();
    expect(screen.getByText('ENT-2026-000001')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: `${fr.movements} →` }));
    expect(navigate).toHaveBeenLastCalledWith('movements');
  });

  it('offers only the context action whose count is above zero', async () => {
    const { navigate } = show(VIEW);
    const low = await screen.findByRole('button', { name: `${fr['uxfinal.lowAction']} · 3` });
    expect(screen.queryByText(new RegExp(fr['uxfinal.outAction']))).toBeNull();
    fireEvent.click(low);
    expect(navigate).toHaveBeenCalledWith('alerts', { alert: 'low' });
  });

  it.each([
    [['stock.view', 'stock.entry'], ['quick.entry']],
    [['stock.view', 'stock.inventory', 'stock.exit'], ['quick.exit', 'quick.inventory']],
    [['stock.view'], []],
  ])('quick actions follow the permissions %j', async (permissions, expected) => {
    const { navigate } = show(permissions);
    await screen.findByText(fr['micro.quickAnalysis']);
    const shown = Object.keys(fr).filter((key) => key.startsWith('quick.') && key !== 'quick.title' && screen.queryByRole('button', { name: fr[key] }));
    expect(shown.filter((key) => ['quick.entry', 'quick.exit', 'quick.transfer', 'quick.inventory'].includes(key))).toEqual(expected);
    expect(screen.queryByText(fr['quick.title']) !== null).toBe(expected.length > 0);
    if (expected.includes('quick.entry')) {
      fireEvent.click(screen.getByRole('button', { name: fr['quick.entry'] }));
      expect(navigate).toHaveBeenCalledWith('entry', { create: true });
    }
    expect(tile('polish.activeProducts').hasAttribute('disabled')).toBe(true);
  });

  it('without the report pages, their tiles, shortcuts and links cannot be pressed', async () => {
    show(['stock.view', 'products.view']);
    await screen.findByText(fr['micro.quickAnalysis']);
    const disabled = ['valuation', 'polish.activeProducts', 'out', 'polish.belowThreshold', 'monthEntries'].map((key) => tile(key).disabled);
    expect(disabled).toEqual([true, false, true, true, false]);
    expect(screen.queryByText(new RegExp(fr['uxfinal.lowAction']))).toBeNull();
    expect(screen.queryByRole('button', { name: `${fr.movements} →` })).toBeNull();
  });

  it('a failed load shows only a retry, which loads again', async () => {
    let failures = 1;
    const { calls } = show(VIEW, () => (failures-- > 0 ? Promise.reject('STORAGE_ERROR') : summary));
    expect(await screen.findByText(fr['error.STORAGE_ERROR'])).toBeTruthy();
    expect(screen.queryByText(fr.valuation)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: fr['ux.retry'] }));
    await screen.findByText(fr['micro.quickAnalysis']);
    await waitFor(() => expect(argumentsOf(calls, 'dashboard')).toHaveLength(2));
  });
});
