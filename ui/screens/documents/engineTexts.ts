// Two documents carry a text the engine writes itself, in English, and stores
// as it stands: an inventory's validation has the reason "Physical count", a
// reversal the note "Reversal: " followed by the reversed document's
// reference. They are shown in the page's language; any other reason or note
// is shown as it was typed.
import type { TFunction } from 'i18next';

const PHYSICAL_COUNT = 'Physical count';
// References carry no blank, so a note that goes on after one is the user's.
const REVERSAL_NOTE = /^Reversal: (\S+)$/;

/** A document's reason as shown: the engine's own, or a posting reason key, in the page's words; else as typed. */
export function shownReason(reason: string, t: TFunction): string {
  if (reason === '') return '';
  if (reason === PHYSICAL_COUNT) return t('documentReason.physicalCount');
  return t(reason, { defaultValue: reason });
}

/** A document's notes as shown: the engine's reversal note in the page's words, anything else as typed. */
export function shownNotes(notes: string, t: TFunction): string {
  const reversal = REVERSAL_NOTE.exec(notes);
  return reversal ? t('documentNote.reversal', { reference: reversal[1] }) : notes;
}
