import type { TextRow } from './types';

/**
 * Texts the interface needs beyond the listed keys: the explanation of a
 * required field left empty, which the web engine would otherwise give in its
 * own (English) words, the label of the application's version, and why users
 * who changed their own account must sign in again.
 */
export const interfaceTexts: readonly TextRow[] = [
  ['common.errors.required', 'Ce champ est obligatoire.', 'هذا الحقل مطلوب.'],
  ['version', 'Version', 'الإصدار'],
  ['session.accountChanged', 'Votre compte a été modifié. Reconnectez-vous.', 'تم تعديل حسابك. سجل الدخول مجدداً.'],
];
