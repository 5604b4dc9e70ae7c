// The direction a user's text reads in, whatever the page's language: a Latin
// name stays left to right on an Arabic page, an Arabic one right to left on a
// French page.

export type TextDirection = 'ltr' | 'rtl';

const rightToLeftLetter = /[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF]/;
const letter = /\p{L}/u;

/** The direction that a text's first letter gives it; none for a text without letters. */
export function textDirection(text: string): TextDirection | undefined {
  for (const character of text) {
    if (rightToLeftLetter.test(character)) return 'rtl';
    if (letter.test(character)) return 'ltr';
  }
  return undefined;
}

/**
 * The direction of a select that chooses among records: that of the chosen
 * record's name, or none (the page's) while the choice is a text of the page,
 * such as "all". A select cannot take it from its options by itself.
 */
export function chosenDirection(rows: readonly { id?: unknown; name?: unknown }[], value: unknown): TextDirection | undefined {
  const chosen = rows.find((row) => String(row.id) === String(value));
  return chosen ? textDirection(String(chosen.name ?? '')) : undefined;
}
