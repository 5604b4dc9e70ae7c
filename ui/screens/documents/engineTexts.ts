// Two documents carry a text the engine writes itself, in English, and stores
// as it stands: an inventory's validation has the reason "Physical count", a
// reversal the note "Reversal: " followed by the reversed document's
// reference. They are shown in the page's language. The same words typed by a
// user on any other document are the user's, and so is every other reason or
// note, except the posting reasons that the operation form offers for its kind.
import type { TFunction } from 'i18next';
import { reasonsByKind, type OperationKind } from '../operations/model';
import type { OpenDocument } from './document';

const PHYSICAL_COUNT = 'Physical count';
const REVERSAL_NOTE = 'Reversal: ';

/** A document's reason as shown: the inventory's own or a reason the form offered for the kind, in the page's words; else as typed. */
export function shownReason(reason: string, kind: string, t: TFunction): string {
  if (kind === 'inventory' && reason === PHYSICAL_COUNT) return t('documentReason.physicalCount');
  const offered = Object.hasOwn(reasonsByKind, kind) && reasonsByKind[kind as OperationKind].includes(reason);
  return offered ? t(reason) : reason;
}

/**
 * The reference of the document that an opened document reverses, or null. A
 * validated document with a related one is that one's reversal (a cancelled
 * document's related one is its reversal instead).
 */
export function reversedReference({ header, related }: OpenDocument): string | null {
  return header.status === 'validated' && related.length === 1 ? related[0].reference : null;
}

/** A document's notes as shown: a reversal's own note in the page's words, anything else as typed. */
export function shownNotes(notes: string, reversed: string | null, t: TFunction): string {
  return reversed !== null && notes === REVERSAL_NOTE + reversed ? t('documentNote.reversal', { reference: reversed }) : notes;
}

/** Whether a ledger row's note could be the engine's, so its document is worth asking about. */
export const mayBeReversalNote = (row: { document_kind?: unknown; notes?: unknown }) =>
  row.document_kind === 'adjustment' && typeof row.notes === 'string' && row.notes.startsWith(REVERSAL_NOTE);
