import type { TextRow } from './types';

export const commonTexts: readonly TextRow[] = [
  ['common.close', 'Fermer', 'إغلاق'],
  ['common.cancel', 'Annuler', 'إلغاء'],
  ['common.confirm', 'Confirmer', 'تأكيد'],
  ['common.loading', 'Chargement…', 'جارٍ التحميل…'],
  ['common.accessDenied', 'Accès refusé', 'الوصول مرفوض'],
  ['common.errors.duplicate', 'Cette valeur existe déjà.', 'هذه القيمة موجودة بالفعل.'],
  ['common.errors.notFound', 'Élément introuvable.', 'العنصر غير موجود.'],
  [
    'common.errors.validation',
    'Valeurs invalides. Vérifiez la ligne.',
    'قيم غير صالحة. تحقق من الصف.',
  ],
  ['common.errorOccurred', 'Opération impossible. Réessayez.', 'تعذرت العملية. أعد المحاولة.'],
];
