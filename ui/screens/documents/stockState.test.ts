import { describe, expect, it } from 'vitest';
import { stockStateOf } from './stockState';

describe('stockStateOf', () => {
  it.each([
    [{ quantity: 0, minimum_stock: 0, reorder_threshold: 0 }, 'out'],
    [{ quantity: 5000, reorder_threshold: 5000 }, 'low'],
    [{ quantity: '4999', minimum_stock: '5000' }, 'low'],
    [{ quantity: 1, minimum_stock: 0, reorder_threshold: 0 }, 'ok'],
    [{ quantity: '9007199254740993', minimum_stock: '9007199254740994' }, 'low'],
    [{ quantity: null }, 'unknown'],
    [{}, 'unknown'],
  ])('%j is %s', (row, state) => {
    expect(stockStateOf(row)).toBe(state);
  });
});
