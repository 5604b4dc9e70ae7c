import type { Row } from '../../shell/components/cells';

/** The reply of `commercial.document`. */
export interface OpenDocument {
  header: Row;
  lines: Row[];
  company: { key: string; value: unknown }[];
  related: { id: string; reference: string }[];
}

export const textOf = (value: unknown) => (value === null || value === undefined ? '' : String(value));

/** A validated document that is no inventory can be reversed by a user with the right. */
export const reversible = (header: Row) => header.status === 'validated' && header.kind !== 'inventory';
