import { describe, expect, it } from 'vitest';
import {
  formatDate,
  formatDateTime,
  formatExactQuantity,
  formatMoney,
  formatQuantity,
  formatScaledInput,
  isCalendarDate,
  parseScaled,
  todayDate,
  valuationCentimes,
} from './formats';

// Intl uses narrow and ordinary no-break spaces; compare on plain blanks.
const plain = (text: string) => text.replace(/[\u00a0\u202f]/g, ' ');

describe('parseScaled', () => {
  const accepted: [string, number, boolean, number][] = [
    ['1,5', 3, false, 1500],
    ['  1.5  ', 3, false, 1500],
    ['0,001', 3, false, 1],
    ['12', 2, false, 1200],
    ['0.05', 2, false, 5],
    ['-2', 3, true, -2000],
    ['-0', 3, true, 0],
    ['1000000000', 3, false, 1_000_000_000_000],
    ['10000000000', 2, false, 1_000_000_000_000],
    ['-1000000000', 3, true, -1_000_000_000_000],
    ['007', 0, false, 7],
  ];
  it.each(accepted)('%j with %i decimals (negatives %s) gives %i', (text, decimals, negatives, expected) => {
    expect(parseScaled(text, decimals, negatives)).toBe(expected);
  });

  const refused: [string, number, boolean][] = [
    ['1,5,0', 3, false],
    ['0.0001', 3, false],
    ['-2', 3, false],
    ['+2', 3, true],
    ['1.', 3, false],
    ['.5', 3, false],
    ['', 3, false],
    ['abc', 3, false],
    ['1e3', 3, false],
    ['1 000', 3, false],
    ['1.5', 0, false],
    ['1000000000.001', 3, false],
    ['-1000000000.001', 3, true],
    ['٣', 3, false],
  ];
  it.each(refused)('%j with %i decimals (negatives %s) fails with INVALID_INPUT', (text, decimals, negatives) => {
    expect(() => parseScaled(text, decimals, negatives)).toThrowError(/^INVALID_INPUT$/);
  });

  // The point groups thousands on every screen: a point followed by exactly
  // three digits is refused in every field, whatever its number of decimals.
  const typed: [string, number, number | 'INVALID_INPUT'][] = [
    ['1,5', 3, 1500],
    ['1.5', 3, 1500],
    ['1,500', 3, 1500],
    ['1.500', 3, 'INVALID_INPUT'],
    ['12.345', 3, 'INVALID_INPUT'],
    ['0.001', 3, 'INVALID_INPUT'],
    ['0,001', 3, 1],
    ['1.50', 3, 1500],
    ['1.500', 2, 'INVALID_INPUT'],
    ['95,00', 2, 9500],
    ['1500', 3, 1_500_000],
  ];
  it.each(typed)('typed %j with %i decimals sends %j', (text, decimals, sent) => {
    const send = () => parseScaled(text, decimals, true);
    if (sent === 'INVALID_INPUT') expect(send).toThrowError(/^INVALID_INPUT$/);
    else expect(send()).toBe(sent);
  });

  it('round-trips through formatScaledInput', () => {
    for (const text of ['0,000', '1,500', '-2,005', '1000000000,000']) {
      expect(formatScaledInput(parseScaled(text, 3, true), 3)).toBe(text);
    }
  });
});

describe('display formats', () => {
  const cases: [string, (value: number | bigint, language: string) => string, number | bigint, string, string][] = [
    ['formatScaledInput', (v) => formatScaledInput(v, 3), 1500, '1,500', '1,500'],
    ['formatScaledInput', (v) => formatScaledInput(v, 2), 5, '0,05', '0,05'],
    ['formatScaledInput', (v) => formatScaledInput(v, 2), -5, '-0,05', '-0,05'],
    ['formatQuantity', formatQuantity, 1500, '1,5', '1,5'],
    ['formatQuantity', formatQuantity, 1234, '1,234', '1,234'],
    ['formatQuantity', formatQuantity, -2000, '-2', '\u200e-2'],
    ['formatMoney', formatMoney, 12345, '123,45 MAD', '123,45 MAD'],
    ['formatMoney', formatMoney, -5, '-0,05 MAD', '-0,05 MAD'],
    ['formatMoney', formatMoney, 0, '0,00 MAD', '0,00 MAD'],
    ['formatMoney', formatMoney, 123456789, '1.234.567,89 MAD', '1.234.567,89 MAD'],
    ['formatMoney', formatMoney, 10n ** 20n + 1n, '1.000.000.000.000.000.000,01 MAD', '1.000.000.000.000.000.000,01 MAD'],
    ['formatExactQuantity', formatExactQuantity, 1500, '1,5', '1,5'],
    ['formatExactQuantity', formatExactQuantity, 2000, '2', '2'],
    ['formatExactQuantity', formatExactQuantity, 1005, '1,005', '1,005'],
    ['formatExactQuantity', formatExactQuantity, -250, '-0,25', '-0,25'],
    ['formatExactQuantity', formatExactQuantity, 1_000_000_000_000, '1.000.000.000', '1.000.000.000'],
  ];
  it.each(cases)('%s (case %#)', (_name, format, value, french, arabic) => {
    expect(plain(format(value, 'fr'))).toBe(french);
    expect(plain(format(value, 'ar'))).toBe(arabic);
  });

  it('shows a dash for a missing value', () => {
    expect(formatMoney(null, 'fr')).toBe('—');
    expect(formatQuantity(undefined, 'ar')).toBe('—');
  });

  it('values a stock line with half-up rounding to the centime', () => {
    expect(valuationCentimes(1500, 999)).toBe(1499n);
    expect(valuationCentimes(10n ** 15n, 10n ** 12n)).toBe(10n ** 24n);
    expect(valuationCentimes(null, 999)).toBeNull();
  });
});

describe('dates', () => {
  it.each([
    ['2024-02-29', true],
    ['2023-02-29', false],
    ['2026-02-30', false],
    ['2026-13-01', false],
    ['2026-1-01', false],
    ['2026-01-01T00:00', false],
    [' 2026-01-01', false],
  ])('isCalendarDate(%j) is %s', (text, expected) => {
    expect(isCalendarDate(text)).toBe(expected);
  });

  // The month abbreviations depend on the ICU data; compare with the same moment seen from UTC.
  const seenFromUtc = (utc: number, options: Intl.DateTimeFormatOptions) =>
    new Intl.DateTimeFormat('fr-MA', { ...options, timeZone: 'UTC' }).format(utc);
  const halfPastMidnight = seenFromUtc(Date.UTC(2026, 0, 6, 0, 30), { dateStyle: 'medium', timeStyle: 'short' });

  it('formats a calendar date in the business time zone', () => {
    expect(formatDate('2026-01-05')).toBe(seenFromUtc(Date.UTC(2026, 0, 5, 12), { dateStyle: 'medium' }));
    expect(formatDate('2026-01-05', 'ar-MA')).not.toBe(formatDate('2026-01-05'));
    expect(formatDate('2026-02-30')).toBe('—');
    expect(formatDate('')).toBe('—');
  });

  it('reads stored timestamps as UTC and shows Casablanca time', () => {
    // Casablanca runs at UTC+1 outside Ramadan, so a late-evening UTC time is the next day.
    for (const stored of ['2026-01-05 23:30:00', '2026-01-05T23:30:00Z', '2026-01-06T01:30:00+02:00', '2026-01-05T23:30:00.123']) {
      expect(formatDateTime(stored)).toBe(halfPastMidnight);
    }
  });

  it.each(['', 'yesterday', '2026-02-30 10:00:00', '2026-01-05 24:00:00', '05/01/2026 10:00', '2026-01-05'])(
    'formatDateTime(%j) is a dash',
    (text) => {
      expect(formatDateTime(text)).toBe('—');
    },
  );

  it('takes today in Casablanca', () => {
    expect(todayDate(new Date(Date.UTC(2026, 0, 5, 23, 30)))).toBe('2026-01-06');
    expect(todayDate(new Date(Date.UTC(2026, 0, 5, 22, 59)))).toBe('2026-01-05');
  });
});
