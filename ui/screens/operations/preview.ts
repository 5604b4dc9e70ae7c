// Indicative figures shown under the lines; the back end's posting is what counts.
import { parseScaled, valuationCentimes } from '../../shell/formats';
import type { LineDraft } from './model';

/** A typed quantity in thousandths: empty reads as 0, an unreadable text as null. */
export function readQuantity(text: string, allowNegative: boolean): bigint | null {
  if (text.trim() === '') return 0n;
  try {
    return BigInt(parseScaled(text, 3, allowNegative));
  } catch {
    return null;
  }
}

/** A typed unit cost in centimes, null when empty or unreadable. */
export function readCost(text: string): bigint | null {
  if (text.trim() === '') return null;
  try {
    return BigInt(parseScaled(text, 2));
  } catch {
    return null;
  }
}

export function lineValue(line: LineDraft): bigint | null {
  const quantity = readQuantity(line.quantity, false);
  const cost = readCost(line.unit_cost);
  return quantity === null || cost === null ? null : valuationCentimes(quantity, cost);
}

export interface LineTotals {
  chosen: number;
  /** Null when any quantity does not read. */
  quantity: bigint | null;
  /** Null unless every quantity reads and every chosen line has a cost. */
  value: bigint | null;
}

export function lineTotals(lines: LineDraft[], allowNegative: boolean): LineTotals {
  const chosen = lines.filter((line) => line.product_id !== '');
  const quantities = lines.map((line) => readQuantity(line.quantity, allowNegative));
  const quantity = quantities.some((value) => value === null) ? null : quantities.reduce<bigint>((sum, value) => sum + (value ?? 0n), 0n);
  let value: bigint | null = quantity === null ? null : 0n;
  for (const line of chosen) {
    const cost = readCost(line.unit_cost);
    const amount = readQuantity(line.quantity, allowNegative);
    if (value === null || cost === null || amount === null) {
      value = null;
      break;
    }
    value += amount * cost;
  }
  return { chosen: chosen.length, quantity, value: value === null ? null : valuationCentimes(value, 1) };
}
