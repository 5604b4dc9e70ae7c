// A ledger row's note is its document's. The engine writes "Reversal: REF" on
// each document that reverses another, and a user may type the same words on
// any other document: only the document itself tells them apart (its detail
// names the document it reverses). So the screen asks about each document whose
// note could be the engine's, once, before it shows or prints the rows; a note
// whose document it could not ask about is shown as typed.
import type { TFunction } from 'i18next';
import { useCallback, useRef } from 'react';
import type { Row } from '../../shell/components/cells';
import type { CallOperation } from '../../shell/session';
import { useSession } from '../../shell/SessionContext';
import type { OpenDocument } from '../documents/document';
import { mayBeReversalNote, reversedReference, shownNotes } from '../documents/engineTexts';

/** Document id → the reference of the document it reverses, or null when it reverses none. */
export type KnownReversals = Map<string, string | null>;

/** Learns, for every document of the rows whose note may be a reversal's and that is not known yet, what it reverses. */
export async function learnReversals(call: CallOperation, rows: Row[], known: KnownReversals): Promise<void> {
  const asked = [...new Set(rows.filter(mayBeReversalNote).map((row) => String(row.document_id)))].filter((id) => !known.has(id));
  const answers = await Promise.all(
    asked.map((id) => call<OpenDocument>('commercial.document', { id }).then(reversedReference, () => undefined)),
  );
  answers.forEach((reversed, index) => {
    if (reversed !== undefined) known.set(asked[index], reversed);
  });
}

/** What a row's document reverses, as far as it is known. */
export const reversedBy = (row: Row, known: KnownReversals) => known.get(String(row.document_id)) ?? null;

/** A ledger row's note as shown: a reversal's own in the page's words, anything else as typed. */
export const ledgerNote = (row: Row, known: KnownReversals, t: TFunction) => shownNotes(String(row.notes ?? ''), reversedBy(row, known), t);

/**
 * The reversals this screen has learnt, and how to learn those of more rows.
 * Documents never change what they reverse, so an answer holds for the screen's life.
 * Without `stock.view` no document can be asked about, and notes show as typed.
 */
export function useKnownReversals(): { known: KnownReversals; learn(rows: Row[]): Promise<void> } {
  const { call, can } = useSession();
  const known = useRef<KnownReversals>(new Map()).current;
  const mayAsk = can('stock.view');
  const learn = useCallback((rows: Row[]) => (mayAsk ? learnReversals(call, rows, known) : Promise.resolve()), [call, mayAsk, known]);
  return { known, learn };
}
