/** One translation key with its French and Arabic texts. */
export type TextRow = readonly [key: string, fr: string, ar: string];

/** A catalogue list entity with its five list-page texts in French, then in Arabic. */
export type CrudTextRow = readonly [
  entity: string,
  frSubtitle: string,
  frSearch: string,
  frCreate: string,
  frEmpty: string,
  frEmptyHint: string,
  arSubtitle: string,
  arSearch: string,
  arCreate: string,
  arEmpty: string,
  arEmptyHint: string,
];
