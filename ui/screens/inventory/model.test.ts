import { describe, expect, it } from 'vitest';
import { type InventoryLine, linePasses } from './model';

const line = (name: string, sku: string, barcode: string | null = null): InventoryLine => ({
  product_id: sku,
  expected: 0,
  counted: null,
  notes: '',
  name,
  sku,
  barcode,
  unit_id: 'piece',
});

describe('the counting sheet search', () => {
  const lines = [line('Straße Schraube', 'VIS-01'), line('ﬁlet de pêche', 'FIL-01', '611120'), line('ΟΔΟΣ', 'GR-01')];
  it.each([
    ['strasse', ['VIS-01']],
    ['STRASSE', ['VIS-01']],
    ['filet', ['FIL-01']],
    ['οδοσ', ['GR-01']],
    ['fil-', ['FIL-01']],
    ['6111', ['FIL-01']],
    ['', ['VIS-01', 'FIL-01', 'GR-01']],
  ])('"%s" finds its lines as the engine would', (search, found) => {
    expect(lines.filter((shown) => linePasses(shown, {}, 'all', search)).map((shown) => shown.sku)).toEqual(found);
  });
});
