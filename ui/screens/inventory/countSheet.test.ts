import { describe, expect, it } from 'vitest';
import { makeTestI18n } from '../../shell/testing';
import { countSheet } from './countSheet';
import type { InventoryLine, InventoryRow } from './model';

const t = makeTestI18n().t;

const inventory: InventoryRow = {
  id: 'i1',
  reference: 'INV-2026-000007',
  date: '2026-03-02',
  warehouse_id: 'w1',
  warehouse: 'Casa',
  status: 'draft',
  notes: '',
  created_at: '2026-03-02T09:00:00Z',
};

const line: InventoryLine = {
  product_id: 'p1',
  expected: 12000,
  counted: 11500,
  notes: 'https://fournisseurs.atlas-industrie.ma/commandes/2026/bons-de-livraison/BL-2026-000123',
  name: '100 vis inox tête fraisée M6',
  sku: 'VIS-6×25-INOX-A2',
  barcode: '6110000000102',
  unit_id: 'piece',
};

describe('printed count sheet', () => {
  it('keeps the SKU and barcode whole, the figures at the end, and prints the name and notes as text', () => {
    const sheet = countSheet(inventory, [line], '', t, 'fr');
    expect(sheet.rows).toEqual([['VIS-6×25-INOX-A2', '6110000000102', '100 vis inox tête fraisée M6', '12', '11,5', '-0,5', line.notes]]);
    expect(sheet.columnKinds).toEqual(['code', 'code', 'text', 'figure', 'figure', 'figure', 'text']);
  });
});
