import { describe, expect, it } from 'vitest';
import { chosenDirection, textDirection } from './textDirection';

describe('textDirection', () => {
  it.each([
    ['12 rue de Fès', 'ltr'],
    ['=HYPERLINK("http://x")', 'ltr'],
    ['Dépôt central de Casablanca', 'ltr'],
    ['زيت زيتون بكر ممتاز', 'rtl'],
    ['« 12 » مستودع', 'rtl'],
    ['2026-000001', undefined],
    ['', undefined],
  ])('%s reads %s', (text, expected) => {
    expect(textDirection(text)).toBe(expected);
  });
});

describe('chosenDirection', () => {
  const rows = [
    { id: 'w1', name: 'Dépôt central de Casablanca' },
    { id: 'w2', name: 'مستودع الدار البيضاء' },
  ];
  it.each([
    ['w1', 'ltr'],
    ['w2', 'rtl'],
    ['', undefined],
  ])('choosing %s gives %s', (value, expected) => {
    expect(chosenDirection(rows, value)).toBe(expected);
  });
});
