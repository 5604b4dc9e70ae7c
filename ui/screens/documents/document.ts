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

/**
 * The facts of a document's header line, each with the key of its label:
 * the date, the warehouse (the source of a transfer) and its destination,
 * the supplier or client, the reason and the external reference. A fact the
 * document's kind calls for but that is empty keeps its place, shown as "—".
 */
export function documentFacts(header: Row): [labelKey: string, value: string][] {
  const transfer = header.kind === 'transfer';
  const facts: [string, string][] = [
    ['date', textOf(header.date)],
    [transfer ? 'polish.source' : 'warehouse_id', textOf(header.warehouse)],
  ];
  if (transfer) facts.push(['polish.destination', textOf(header.destination)]);
  const supplier = textOf(header.supplier);
  const client = textOf(header.client);
  if (supplier || (!client && header.kind === 'entry')) facts.push(['supplier_id', supplier]);
  else if (client || header.kind === 'exit') facts.push(['client_id', client]);
  facts.push(['reason', textOf(header.reason)], ['external_reference', textOf(header.external_reference)]);
  return facts;
}
