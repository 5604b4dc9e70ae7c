import { describe, expect, it } from 'vitest';
import { sidewaysMore } from './TableFrame';

describe('sidewaysMore', () => {
  it.each([
    ['a table that fits', 800, 800, 0, { before: false, after: false }],
    ['at the start of a wide table', 1200, 800, 0, { before: false, after: true }],
    ['halfway, left to right', 1200, 800, 200, { before: true, after: true }],
    ['at the end, left to right', 1200, 800, 400, { before: true, after: false }],
    ['at the end, right to left', 1200, 800, -400, { before: true, after: false }],
    ['a fraction of a pixel short of the end', 1200, 800, -399.5, { before: true, after: false }],
  ])('%s', (_label, scrollWidth, clientWidth, scrollLeft, expected) => {
    expect(sidewaysMore(scrollWidth, clientWidth, scrollLeft)).toEqual(expected);
  });
});
