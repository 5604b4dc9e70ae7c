import { describe, expect, it } from 'vitest';
import { documentFacts } from './document';

describe('documentFacts', () => {
  it.each([
    [
      { kind: 'transfer', date: '2026-12-01', warehouse: 'Casa', destination: 'Rabat', reason: 'transferReason', external_reference: null },
      [['date', '2026-12-01'], ['polish.source', 'Casa'], ['polish.destination', 'Rabat'], ['reason', 'transferReason'], ['external_reference', '']],
    ],
    [
      { kind: 'exit', date: '2026-12-01', warehouse: 'Casa', client: null, reason: 'delivery' },
      [['date', '2026-12-01'], ['warehouse_id', 'Casa'], ['client_id', ''], ['reason', 'delivery'], ['external_reference', '']],
    ],
    [
      { kind: 'exit', date: '2026-12-01', warehouse: 'Casa', supplier: 'Atlas', reason: 'supplierReturn' },
      [['date', '2026-12-01'], ['warehouse_id', 'Casa'], ['supplier_id', 'Atlas'], ['reason', 'supplierReturn'], ['external_reference', '']],
    ],
    [
      { kind: 'adjustment', date: '2026-12-01', warehouse: 'Casa', reason: 'casse' },
      [['date', '2026-12-01'], ['warehouse_id', 'Casa'], ['reason', 'casse'], ['external_reference', '']],
    ],
  ])('labels each fact of a %o header', (header, facts) => {
    expect(documentFacts(header)).toEqual(facts);
  });
});
