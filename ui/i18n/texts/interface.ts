import type { TextRow } from './types';

/**
 * Texts the interface needs beyond the listed keys: the explanation of a
 * required field left empty, which the web engine would otherwise give in its
 * own (English) words, and the label of the application's version.
 */
export const interfaceTexts: readonly TextRow[] = [
  ['common.errors.required', 'Ce champ est obligatoire.', 'هذا الحقل مطلوب.'],
  ['version', 'Version', 'الإصدار'],
];
