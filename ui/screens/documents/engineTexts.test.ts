import { describe, expect, it } from 'vitest';
import { makeTestI18n } from '../../shell/testing';
import { shownNotes, shownReason } from './engineTexts';

const fr = makeTestI18n('fr').t;
const ar = makeTestI18n('ar').t;

describe('texts the engine writes on its own documents', () => {
  const shown = { reason: shownReason, notes: shownNotes };
  const reversal = (t: typeof fr) => t('documentNote.reversal', { reference: 'ENT-2026-000001' });

  it.each([
    ['reason', 'the inventory one', 'Physical count', fr('documentReason.physicalCount'), ar('documentReason.physicalCount')],
    ['reason', 'a posting reason key', 'receipt', fr('receipt'), ar('receipt')],
    ['reason', 'one the user typed', 'Casse au déchargement', 'Casse au déchargement', 'Casse au déchargement'],
    ['reason', 'one that only holds the words', 'Physical count again', 'Physical count again', 'Physical count again'],
    ['reason', 'the words in other letter case', 'physical count', 'physical count', 'physical count'],
    ['reason', 'none', '', '', ''],
    ['notes', 'a reversal', 'Reversal: ENT-2026-000001', reversal(fr), reversal(ar)],
    ['notes', 'a note that quotes one', 'Voir Reversal: ENT-2026-000001', 'Voir Reversal: ENT-2026-000001', 'Voir Reversal: ENT-2026-000001'],
    ['notes', 'a note that starts like one', 'Reversal: ENT-2026-000001 refusé', 'Reversal: ENT-2026-000001 refusé', 'Reversal: ENT-2026-000001 refusé'],
    ['notes', 'the words alone', 'Reversal: ', 'Reversal: ', 'Reversal: '],
    ['notes', 'a note that names a key', 'receipt', 'receipt', 'receipt'],
    ['notes', 'none', '', '', ''],
  ] as const)('%s: %s', (field, _case, stored, french, arabic) => {
    expect([shown[field](stored, fr), shown[field](stored, ar)]).toEqual([french, arabic]);
  });

  it('translate both into words of the page, never the English', () => {
    for (const t of [fr, ar]) {
      expect(shownReason('Physical count', t)).not.toMatch(/Physical|count|documentReason/);
      expect(shownNotes('Reversal: AJU-2026-000002', t)).toContain('AJU-2026-000002');
      expect(shownNotes('Reversal: AJU-2026-000002', t)).not.toMatch(/Reversal|documentNote/);
    }
  });
});
