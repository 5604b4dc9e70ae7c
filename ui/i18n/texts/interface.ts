import type { TextRow } from './types';

/**
 * Texts the interface needs beyond the listed keys: the explanation of a
 * required field left empty, which the web engine would otherwise give in its
 * own (English) words; the label of the application's version; the reason and
 * the note the engine stores in English on the documents it writes itself
 * (shown through screens/documents/engineTexts.ts); the note of a cancelled
 * document's card; the scanner's answer to a code that no product has; the
 * answer to a restore of a file that is gone or lies in the data folder; and why
 * users who changed their own account must sign in again.
 */
export const interfaceTexts: readonly TextRow[] = [
  ['common.errors.required', 'Ce champ est obligatoire.', 'هذا الحقل مطلوب.'],
  ['version', 'Version', 'الإصدار'],
  ['documentReason.physicalCount', 'Comptage physique', 'العد الفعلي'],
  ['documentNote.reversal', 'Annulation du document {{reference}}', 'إلغاء المستند {{reference}}'],
  ['documentCard.cancelledReadOnly', 'Document annulé — lecture seule', 'مستند ملغى — للقراءة فقط'],
  ['error.UNKNOWN_BARCODE', 'Aucun produit ne porte ce code-barres ou ce SKU.', 'لا يوجد منتج بهذا الرمز الشريطي أو SKU.'],
  [
    'error.BACKUP_FILE_UNAVAILABLE',
    'Impossible de lire ou de choisir ce fichier. Choisissez une sauvegarde existante, hors du dossier de données.',
    'تعذرت قراءة هذا الملف أو اختياره. اختر نسخة احتياطية موجودة خارج مجلد البيانات.',
  ],
  ['session.accountChanged', 'Votre compte a été modifié. Reconnectez-vous.', 'تم تعديل حسابك. سجل الدخول مجدداً.'],
];
