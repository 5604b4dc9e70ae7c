import { fireEvent, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { fr } from '../../i18n';
import { fakeBridge, renderWithShell, wholeText, type RecordedCall } from '../../shell/testing';
import { TestSession } from '../../shell/testSession';
import type { Row } from '../../shell/components/cells';
import { EntityDetail } from './EntityDetail';
import type { DetailEntity } from './entityFields';

type Answers = Parameters<typeof fakeBridge>[0];

const argumentsOf = (calls: RecordedCall[], operation: string) =>
  calls.filter((call) => call.args.operation === operation).map((call) => call.args.args as Record<string, unknown>);

function show(entity: DetailEntity, answers: Answers, record?: Row) {
  const onClose = vi.fn();
  const calls = fakeBridge(answers);
  renderWithShell(
    <TestSession permissions={['products.view', 'warehouses.view']}>
      <EntityDetail entity={entity} id="p1" record={record} onClose={onClose} />
    </TestSession>,
  );
  return { calls, onClose };
}

const stockRow = (index: number, alert = 'ok') => ({
  product_id: 'p1',
  warehouse_id: `w${index}`,
  sku: 'TH-1',
  name: 'Thé vert',
  warehouse: `Dépôt ${index}`,
  category: 'Boissons',
  unit: 'kg',
  quantity: 2500,
  alert,
});

const productReply = {
  record: { id: 'p1', name: 'Thé vert', sku: 'TH-1', barcode: '', purchase_price: 1250, minimum_stock: 1000, reorder_threshold: 3000, notes: null },
  stock: {
    rows: [stockRow(1, 'reorder'), stockRow(2, 'reorder')],
    total: 2,
    summary: { valuationCentimes: '6250', quantity: '5000', lowCount: 2 },
    unitQuantities: [{ unit: 'kg', quantity: '5000' }],
  },
  movements: { rows: [{ id: 'm1', date: '2026-12-01', reference: 'ENT-2026-000001', product: 'Thé vert', warehouse: 'Dépôt 1', quantity: 2500, after_quantity: 2500 }] },
};

const metric = (labelKey: string) => screen.getByText(fr[labelKey], { selector: '.metric-label' }).nextElementSibling!.textContent;

describe('entity detail', { timeout: 30_000 }, () => {
  it('shows a product from the reply: fields, figures, stock and recent movements', async () => {
    const { calls, onClose } = show('products', { 'products.detail': () => productReply });
    expect(await screen.findByText('ENT-2026-000001')).toBeTruthy();
    expect(argumentsOf(calls, 'products.detail')).toEqual([{ id: 'p1', offset: 0 }]);
    expect(screen.getByRole('heading', { name: `Thé vert · ${fr['polish.overview']}` })).toBeTruthy();
    // Category and unit come from the stock rows; empty and null fields are left out.
    expect(screen.getByText('Boissons')).toBeTruthy();
    expect(screen.queryByText(fr.barcode)).toBeNull();
    expect(screen.queryByText(fr.notes)).toBeNull();
    expect(metric('valuation')).toBe('62,50 MAD');
    expect(metric('workflow.product.total')).toBe('5');
    expect(metric('workflow.product.status')).toBe(fr['uxfinal.stock.ok']);
    expect(screen.getByText(wholeText('kg : 5'))).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: fr['workflow.products.back'] }));
    fireEvent.click(screen.getByRole('button', { name: fr['workflow.products.back'] }));
    expect(onClose).toHaveBeenCalled();
  });

  it('counts a warehouse and pages its stock a hundred rows at a time', async () => {
    const rows = Array.from({ length: 100 }, (_, index) => stockRow(index, index < 3 ? 'out' : 'ok'));
    const { calls } = show('warehouses', {
      'warehouses.detail': () => ({ record: { id: 'p1', name: 'Casa', code: 'CASA' }, stock: { rows, total: 250, summary: {} }, movements: { rows: [] } }),
    });
    await screen.findByText('CASA');
    expect(metric('polish.stockCount')).toBe('250');
    expect(metric('polish.lowCount')).toBe('3');
    expect(screen.getByText(fr['polish.filtered'])).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: fr.next }));
    await waitFor(() => expect(argumentsOf(calls, 'warehouses.detail').map((args) => args.offset)).toEqual([0, 100]));
  });

  it('an unknown id shows no fields and empty tables; a failure offers a retry', async () => {
    let failures = 1;
    const empty = { record: null, stock: { rows: [], total: 0, summary: { valuationCentimes: '0', quantity: '0', lowCount: 0 } }, movements: { rows: [] } };
    show('products', { 'products.detail': () => (failures-- > 0 ? Promise.reject('STORAGE_ERROR') : empty) });
    expect(await screen.findByText(fr['error.STORAGE_ERROR'])).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: fr['ux.retry'] }));
    expect(await screen.findByText(fr['polish.emptyMovements'])).toBeTruthy();
    expect(document.querySelector('.detail-fields')).toBeNull();
    expect(metric('workflow.product.status')).toBe(fr['uxfinal.stock.out']);
  });
});
