// Inventory rows as the back end sends them and the figures derived from the typed counts.
import { formatScaledInput, parseScaled } from '../../shell/formats';
import { foldCase } from '../../shell/textSearch';

export interface InventoryRow {
  id: string;
  reference: string;
  date: string;
  warehouse_id: string;
  warehouse: string;
  status: string;
  notes: string;
  created_at: string;
  [column: string]: unknown;
}

export interface InventoryLine {
  product_id: string;
  expected: number;
  counted: number | null;
  notes: string;
  name: string;
  sku: string;
  barcode: string | null;
  unit_id: string | null;
}

export type LineFilter = 'all' | 'differences' | 'uncounted';
export const LINE_FILTERS: LineFilter[] = ['all', 'differences', 'uncounted'];
export const LINES_PER_PAGE = 50;

export type Texts = Record<string, string>;

export function countTexts(lines: InventoryLine[]): Texts {
  return Object.fromEntries(lines.map((line) => [line.product_id, line.counted === null ? '' : formatScaledInput(line.counted, 3)]));
}

export function noteTexts(lines: InventoryLine[]): Texts {
  return Object.fromEntries(lines.map((line) => [line.product_id, line.notes ?? '']));
}

/** A count text in thousandths; an empty or unreadable text gives null. */
export function readCount(text: string | undefined): number | null {
  if (!text || text.trim() === '') return null;
  try {
    return parseScaled(text, 3);
  } catch {
    return null;
  }
}

export function differenceOf(line: InventoryLine, text: string | undefined): number | null {
  const counted = readCount(text);
  return counted === null ? null : counted - line.expected;
}

export interface Review {
  counted: number;
  missing: number;
  positive: number;
  negative: number;
}

export function reviewOf(lines: InventoryLine[], counts: Texts): Review {
  const differences = lines.map((line) => differenceOf(line, counts[line.product_id]));
  const counted = differences.filter((difference) => difference !== null).length;
  return {
    counted,
    missing: lines.length - counted,
    positive: differences.filter((difference) => difference !== null && difference > 0).length,
    negative: differences.filter((difference) => difference !== null && difference < 0).length,
  };
}

export function linePasses(line: InventoryLine, counts: Texts, filter: LineFilter, search: string): boolean {
  const needle = foldCase(search);
  if (needle && ![line.name, line.sku, line.barcode ?? ''].some((text) => foldCase(text).includes(needle))) return false;
  const text = counts[line.product_id] ?? '';
  if (filter === 'uncounted') return text.trim() === '';
  if (filter === 'differences') {
    const difference = differenceOf(line, text);
    return difference !== null && difference !== 0;
  }
  return true;
}

export interface CountElement {
  product_id: string;
  counted: number | null;
  notes?: string;
}

/**
 * The elements of a count: every line typed, previously counted or with a changed
 * note. Throws INVALID_INPUT when a typed count does not read.
 */
export function countElements(lines: InventoryLine[], counts: Texts, notes: Texts): CountElement[] {
  const elements: CountElement[] = [];
  for (const line of lines) {
    const text = counts[line.product_id] ?? '';
    const note = notes[line.product_id] ?? '';
    const blank = text.trim() === '';
    if (blank && line.counted === null && note === (line.notes ?? '')) continue;
    const element: CountElement = { product_id: line.product_id, counted: blank ? null : parseScaled(text, 3) };
    if (note !== '') element.notes = note;
    elements.push(element);
  }
  return elements;
}

/** The lines as stored after a successful count. */
export function storeCounts(lines: InventoryLine[], elements: CountElement[]): InventoryLine[] {
  const sent = new Map(elements.map((element) => [element.product_id, element]));
  return lines.map((line) => {
    const element = sent.get(line.product_id);
    return element ? { ...line, counted: element.counted, notes: element.notes ?? '' } : line;
  });
}
