import { describe, expect, it } from 'vitest';
import { filterRows, noFilters } from './filters';

describe('catalogue list search', () => {
  // Each text has a decoy that a wildcard or a dropped backslash would match.
  const rows = ['Cable_1', 'Cable-1', 'Discount 10%', 'Widget x100', 'Path a\\b', 'Path ab'].map((name, index) => ({
    id: String(index),
    name,
    active: 1,
  }));

  it.each([
    ['_', ['Cable_1']],
    ['%', ['Discount 10%']],
    ['0%', ['Discount 10%']],
    ['a\\b', ['Path a\\b']],
  ])('matches %s as written', (search, names) => {
    expect(filterRows('categories', rows, { ...noFilters, search }).map((row) => row.name)).toEqual(names);
  });

  // The engine's searches fold letter case fully; the page's own filter must find the same rows.
  const folded = ['Straße Schraube', 'ﬁlet de pêche', 'ΟΔΟΣ', 'Strass'].map((name, index) => ({ id: String(index), name, active: 1 }));

  it.each([
    ['strasse', ['Straße Schraube']],
    ['STRASSE', ['Straße Schraube']],
    ['straß', ['Straße Schraube', 'Strass']],
    ['filet', ['ﬁlet de pêche']],
    ['FILET', ['ﬁlet de pêche']],
    ['οδοσ', ['ΟΔΟΣ']],
    ['οδος', ['ΟΔΟΣ']],
  ])('folds letter case as the engine does: %s', (search, names) => {
    expect(filterRows('categories', folded, { ...noFilters, search }).map((row) => row.name)).toEqual(names);
  });

  it('keeps every product the engine found: its search already chose them', () => {
    // Found by its barcode, which the page does not hold in a searched column.
    const found = [{ id: 'p1', name: 'Thé vert', sku: 'THE-01', active: 1 }];
    expect(filterRows('products', found, { ...noFilters, search: '6110001' })).toEqual(found);
  });
});
