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
});
