// Quantities travel as integers in thousandths, money in centimes; these helpers
// turn typed text into those integers and stored values into display text.
// Arithmetic on scaled values is done with BigInt so nothing is lost to doubles.

export type Language = 'fr' | 'ar';
export type ScaledValue = number | bigint | string | null | undefined;

export const BUSINESS_TIME_ZONE = 'Africa/Casablanca';
const MAX_SCALED = 1_000_000_000_000n;
const MISSING = '—';

export function localeFor(language: string): string {
  return language === 'ar' ? 'ar-MA' : 'fr-MA';
}

function invalidInput(): Error {
  return new Error('INVALID_INPUT');
}

/**
 * A point followed by exactly three digits ("1.500"): every screen writes the
 * point as the thousands separator, so the user most likely means fifteen
 * hundred, not one and a half. Such a text is refused rather than guessed.
 */
const GROUPED_THOUSANDS = /\.\d{3}$/;

export function parseScaled(text: string, decimals: number, allowNegative = false): number {
  const trimmed = String(text ?? '').trim();
  if (GROUPED_THOUSANDS.test(trimmed)) throw invalidInput();
  const normalized = trimmed.replace(',', '.');
  const fractionPart = decimals > 0 ? `(?:\\.(\\d{1,${decimals}}))?` : '';
  const match = new RegExp(`^(${allowNegative ? '-?' : ''})(\\d+)${fractionPart}$`).exec(normalized);
  if (!match) throw invalidInput();
  const [, sign, whole, fraction = ''] = match;
  const magnitude = BigInt(whole) * 10n ** BigInt(decimals) + BigInt(fraction.padEnd(decimals, '0') || '0');
  if (magnitude > MAX_SCALED) throw invalidInput();
  const value = sign === '-' ? -magnitude : magnitude;
  // -0 would serialise as 0 anyway; keep it a plain zero.
  return value === 0n ? 0 : Number(value);
}

function toBigInt(value: ScaledValue): bigint | null {
  if (value === null || value === undefined || value === '') return null;
  if (typeof value === 'bigint') return value;
  if (typeof value === 'number') return Number.isFinite(value) ? BigInt(Math.trunc(value)) : null;
  return /^-?\d+$/.test(value.trim()) ? BigInt(value.trim()) : null;
}

function splitScaled(value: bigint, decimals: number): { negative: boolean; whole: bigint; fraction: string } {
  const negative = value < 0n;
  const magnitude = negative ? -value : value;
  const scale = 10n ** BigInt(decimals);
  return { negative, whole: magnitude / scale, fraction: (magnitude % scale).toString().padStart(decimals, '0') };
}

/** The text put back into an edit field, with the decimal comma that every screen shows. */
export function formatScaledInput(value: ScaledValue, decimals: number): string {
  const scaled = toBigInt(value);
  if (scaled === null) return '';
  const { negative, whole, fraction } = splitScaled(scaled, decimals);
  return `${negative ? '-' : ''}${whole}${decimals > 0 ? `,${fraction}` : ''}`;
}

export function formatQuantity(thousandths: ScaledValue, language: string): string {
  const scaled = toBigInt(thousandths);
  if (scaled === null) return MISSING;
  return new Intl.NumberFormat(localeFor(language), { maximumFractionDigits: 3 }).format(Number(scaled) / 1000);
}

function groupedWhole(whole: bigint, language: string): string {
  return new Intl.NumberFormat(localeFor(language), { maximumFractionDigits: 0 }).format(whole);
}

export function formatMoney(centimes: ScaledValue, language: string): string {
  const scaled = toBigInt(centimes);
  if (scaled === null) return MISSING;
  const { negative, whole, fraction } = splitScaled(scaled, 2);
  return `${negative ? '-' : ''}${groupedWhole(whole, language)},${fraction} MAD`;
}

export function formatExactQuantity(thousandths: ScaledValue, language: string): string {
  const scaled = toBigInt(thousandths);
  if (scaled === null) return MISSING;
  const { negative, whole, fraction } = splitScaled(scaled, 3);
  const significant = fraction.replace(/0+$/, '');
  return `${negative ? '-' : ''}${groupedWhole(whole, language)}${significant ? `,${significant}` : ''}`;
}

/** Money value of a quantity at a unit price, rounded half up to the centime. */
export function valuationCentimes(thousandths: ScaledValue, priceCentimes: ScaledValue): bigint | null {
  const quantity = toBigInt(thousandths);
  const price = toBigInt(priceCentimes);
  if (quantity === null || price === null) return null;
  const product = quantity * price + 500n;
  // Floor division, so negative quantities round the same way as positive ones.
  const quotient = product / 1000n;
  return product < 0n && product % 1000n !== 0n ? quotient - 1n : quotient;
}

const DATE_PATTERN = /^(\d{4})-(\d{2})-(\d{2})$/;

function utcMoment(year: number, month: number, day: number, hour = 0, minute = 0, second = 0, millis = 0): Date {
  const moment = new Date(0);
  moment.setUTCFullYear(year, month - 1, day);
  moment.setUTCHours(hour, minute, second, millis);
  return moment;
}

function isoDateOf(moment: Date): string {
  const year = String(moment.getUTCFullYear()).padStart(4, '0');
  const month = String(moment.getUTCMonth() + 1).padStart(2, '0');
  const day = String(moment.getUTCDate()).padStart(2, '0');
  return `${year}-${month}-${day}`;
}

export function isCalendarDate(text: string): boolean {
  const match = DATE_PATTERN.exec(text ?? '');
  if (!match) return false;
  const moment = utcMoment(Number(match[1]), Number(match[2]), Number(match[3]), 12);
  return isoDateOf(moment) === text;
}

export function formatDate(text: string | null | undefined, locale = 'fr-MA'): string {
  if (!text || !isCalendarDate(text)) return MISSING;
  const [year, month, day] = text.split('-').map(Number);
  return new Intl.DateTimeFormat(locale, { dateStyle: 'medium', timeZone: BUSINESS_TIME_ZONE }).format(
    utcMoment(year, month, day, 12),
  );
}

const TIMESTAMP_PATTERN =
  /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?(Z|[+-]\d{2}:\d{2})?$/;

/** Reads a timestamp strictly; the engine's own Date parser differs between web views. */
export function parseTimestamp(text: string): Date | null {
  let normalized = text.replace(' ', 'T');
  if (!/Z$/.test(normalized) && !/[+-]\d{2}:\d{2}$/.test(normalized)) normalized += 'Z';
  const match = TIMESTAMP_PATTERN.exec(normalized);
  if (!match) return null;
  const [, y, mo, d, h, mi, s = '0', fraction = '', zone = 'Z'] = match;
  const date = `${y}-${mo}-${d}`;
  if (!isCalendarDate(date) || Number(h) > 23 || Number(mi) > 59 || Number(s) > 59) return null;
  const millis = Number(fraction.padEnd(3, '0').slice(0, 3));
  const moment = utcMoment(Number(y), Number(mo), Number(d), Number(h), Number(mi), Number(s), millis);
  if (zone !== 'Z') {
    const offsetHours = Number(zone.slice(1, 3));
    const offsetMinutes = Number(zone.slice(4, 6));
    if (offsetHours > 23 || offsetMinutes > 59) return null;
    const offset = (offsetHours * 60 + offsetMinutes) * 60_000;
    moment.setTime(moment.getTime() - (zone[0] === '-' ? -offset : offset));
  }
  return moment;
}

export function formatDateTime(text: string | null | undefined, locale = 'fr-MA'): string {
  if (!text) return MISSING;
  const moment = parseTimestamp(text);
  if (!moment) return MISSING;
  return new Intl.DateTimeFormat(locale, {
    dateStyle: 'medium',
    timeStyle: 'short',
    timeZone: BUSINESS_TIME_ZONE,
  }).format(moment);
}

export function todayDate(now: Date = new Date()): string {
  const parts = new Intl.DateTimeFormat('en-US', {
    timeZone: BUSINESS_TIME_ZONE,
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
  }).formatToParts(now);
  const part = (type: string) => parts.find((item) => item.type === type)?.value ?? '';
  return `${part('year').padStart(4, '0')}-${part('month')}-${part('day')}`;
}
