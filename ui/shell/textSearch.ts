/**
 * Letter case folded as the engine's searches fold it (full case folding):
 * "Straße" and "STRASSE" both read "strasse", "ﬁlet" reads "filet", "ΟΔΟΣ"
 * reads "οδοσ". Lower case alone folds none of these alike.
 */
export function foldCase(text: string): string {
  // Most names are ASCII, whose folding is their lower case.
  if (/^[\x00-\x7f]*$/.test(text)) return text.toLowerCase();
  let folded = '';
  // Letter by letter, so a final sigma folds as any other; the dotless i keeps its own letter.
  for (const letter of text) folded += letter === 'ı' ? letter : letter.toUpperCase().toLowerCase();
  // Upper case keeps the capital sharp s; folding spells both sharp s as "ss".
  return folded.replace(/ß/g, 'ss');
}

/** Whether `text` holds `needle`, letter case folded as the engine folds it. */
export function containsFolded(text: string, needle: string): boolean {
  return foldCase(text).includes(foldCase(needle));
}
