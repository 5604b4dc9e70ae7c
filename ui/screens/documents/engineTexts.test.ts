import { describe, expect, it } from 'vitest';
import { makeTestI18n } from '../../shell/testing';
import { reversedReference, shownNotes, shownReason } from './engineTexts';

const fr = makeTestI18n('fr').t;
const ar = makeTestI18n('ar').t;

describe('texts the program wrote on its own documents', () => {
  it.each([
    ['an inventory’s own', 'inventory', 'Physical count', fr('documentReason.physicalCount'), ar('documentReason.physicalCount')],
    ['the same words typed on an adjustment', 'adjustment', 'Physical count', 'Physical count', 'Physical count'],
    ['a posting reason the entry form offers', 'entry', 'receipt', fr('receipt'), ar('receipt')],
    ['a posting reason the exit form offers', 'exit', 'supplierReturn', fr('supplierReturn'), ar('supplierReturn')],
    ['a reason key typed on an adjustment', 'adjustment', 'manual', 'manual', 'manual'],
    ['a reason the kind does not offer', 'entry', 'delivery', 'delivery', 'delivery'],
    ['any other key of the tables', 'adjustment', 'ok', 'ok', 'ok'],
    ['one the user typed', 'adjustment', 'Casse au déchargement', 'Casse au déchargement', 'Casse au déchargement'],
    ['the words in other letter case', 'inventory', 'physical count', 'physical count', 'physical count'],
    ['none', 'inventory', '', '', ''],
  ] as const)('reason: %s', (_case, kind, stored, french, arabic) => {
    expect([shownReason(stored, kind, fr), shownReason(stored, kind, ar)]).toEqual([french, arabic]);
  });

  const reversal = (t: typeof fr) => t('documentNote.reversal', { reference: 'ENT-2026-000001' });
  it.each([
    ['a reversal’s own', 'Reversal: ENT-2026-000001', 'ENT-2026-000001', reversal(fr), reversal(ar)],
    ['the same words on a document that reverses nothing', 'Reversal: ENT-2026-000001', null, 'Reversal: ENT-2026-000001', 'Reversal: ENT-2026-000001'],
    ['a reversal’s note naming another document', 'Reversal: ENT-2026-000002', 'ENT-2026-000001', 'Reversal: ENT-2026-000002', 'Reversal: ENT-2026-000002'],
    ['a note that goes on after the reference', 'Reversal: ENT-2026-000001 refusé', 'ENT-2026-000001', 'Reversal: ENT-2026-000001 refusé', 'Reversal: ENT-2026-000001 refusé'],
    ['a note that names a key', 'receipt', null, 'receipt', 'receipt'],
    ['none', '', null, '', ''],
  ] as const)('notes: %s', (_case, stored, reversed, french, arabic) => {
    expect([shownNotes(stored, reversed, fr), shownNotes(stored, reversed, ar)]).toEqual([french, arabic]);
  });

  // A validated document with a related one is that one's reversal; a cancelled one names its reversal instead.
  it.each([
    ['a reversal', 'validated', [{ id: 'd1', reference: 'ENT-2026-000001' }], 'ENT-2026-000001'],
    ['a cancelled document', 'cancelled', [{ id: 'd2', reference: 'AJU-2026-000001' }], null],
    ['a document never reversed', 'validated', [], null],
  ] as const)('%s reverses %s', (_case, status, related, reference) => {
    expect(reversedReference({ header: { status }, lines: [], company: [], related: [...related] })).toBe(reference);
  });
});
