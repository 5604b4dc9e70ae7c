import { describe, expect, it } from 'vitest';
import { fr } from '../../i18n';
import { makeTestI18n } from '../../shell/testing';
import { documentSheet } from './documentSheet';
import type { OpenDocument } from './document';

const t = makeTestI18n().t;

const transfer: OpenDocument = {
  header: {
    id: 'd1',
    kind: 'transfer',
    reference: 'TRF-2026-000004',
    reason: 'transferReason',
    date: '2026-03-02',
    warehouse: 'Casa',
    destination: 'Rabat',
    supplier: '',
    client: null,
    external_reference: 'BL-9',
    operator: 'Amina',
    notes: '',
    status: 'validated',
  },
  lines: [
    { sku: 'TH-1', name: 'Thé vert', warehouse: 'Casa', unit: 'kg', quantity: 2500, unit_cost: 1250 },
    { sku: 'EA-2', name: 'Eau', warehouse: 'Casa', unit: 'Pièce', quantity: 1000, unit_cost: null },
  ],
  company: [
    { key: 'company', value: 'Korvel SARL' },
    { key: 'logo', value: 'data:image/png;base64,AAAA' },
    { key: 'currency', value: 'MAD' },
    { key: 'timezone', value: 'Africa/Casablanca' },
    { key: 'document_note', value: 'Merci' },
    { key: 'city', value: '' },
  ],
  related: [],
};

describe('printed stock document', () => {
  it('lists the lines, the other company settings and the header facts that have a value', () => {
    const sheet = documentSheet(transfer, t, 'fr');
    expect(sheet.title).toBe(`${fr.transfer} · TRF-2026-000004`);
    expect(sheet.headers).toEqual([fr.sku, fr.name, fr.warehouse, fr.unit, fr.quantity, fr.unit_cost]);
    expect(sheet.columnKinds).toEqual(['code', 'text', 'text', 'text', 'figure', 'figure']);
    expect(sheet.rows).toEqual([
      ['TH-1', 'Thé vert', 'Casa', 'kg', '2,5', '12,50 MAD'],
      ['EA-2', 'Eau', 'Casa', 'Pièce', '1', ''],
    ]);
    expect(sheet.details).toEqual([
      `${fr.currency}: MAD`,
      `${fr.timezone}: Africa/Casablanca`,
      `${fr.kind}: ${fr.transfer}`,
      `${fr.reason}: ${fr.transferReason}`,
      `${fr.date}: 2026-03-02`,
      `${fr.warehouse}: Casa`,
      `${fr.destination}: Rabat`,
      `${fr.external_reference}: BL-9`,
      `${fr.operator}: Amina`,
    ]);
  });

  it.each([
    ['entry', 'Entree_TRF-2026-000004.pdf'],
    ['exit', 'Sortie_TRF-2026-000004.pdf'],
    ['transfer', 'Transfert_TRF-2026-000004.pdf'],
    ['adjustment', 'Ajustement_TRF-2026-000004.pdf'],
    ['inventory', 'Document_TRF-2026-000004.pdf'],
  ])('a %s is offered as %s', (kind, fileName) => {
    expect(documentSheet({ ...transfer, header: { ...transfer.header, kind } }, t, 'fr').fileName).toBe(fileName);
  });
});
