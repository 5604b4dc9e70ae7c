import type { TextRow } from './types';

export const recoveryTexts: readonly TextRow[] = [
  ['recovery.resetTitle', 'Réinitialiser un mot de passe', 'إعادة تعيين كلمة مرور'],
  [
    'recovery.intro',
    'Un autre administrateur confirme son identité pour définir le nouveau mot de passe de ce compte.',
    'يؤكد مسؤول آخر هويته لتعيين كلمة المرور الجديدة لهذا الحساب.',
  ],
  ['recovery.target', 'Compte à réinitialiser', 'الحساب المراد إعادة تعيينه'],
  ['recovery.verification', 'Vérification par un administrateur', 'التحقق من قِبل مسؤول'],
  ['recovery.adminRoute', 'Mot de passe administrateur oublié', 'كلمة مرور مسؤول منسية'],
  ['recovery.userRoute', 'Mot de passe utilisateur oublié', 'كلمة مرور مستخدم منسية'],
  [
    'recovery.adminIntro',
    'Le mot de passe oublié est celui d’un administrateur.',
    'كلمة المرور المنسية تخص مسؤولاً.',
  ],
  [
    'recovery.adminHelp',
    'Un autre administrateur autorisé de cet ordinateur peut le réinitialiser avec ses propres identifiants. L’application ne conserve aucun code de récupération.',
    'يمكن لمسؤول آخر مخوَّل على هذا الحاسوب إعادة تعيينها ببيانات دخوله الخاصة. لا يحتفظ التطبيق بأي رمز استرداد.',
  ],
  ['recovery.otherAdmin', 'Passer par un autre administrateur', 'الاستعانة بمسؤول آخر'],
  [
    'recovery.differentAdmin',
    'Choisissez un administrateur différent du compte à réinitialiser.',
    'اختر مسؤولاً غير الحساب المراد إعادة تعيينه.',
  ],
  [
    'recovery.minimum',
    'Le mot de passe doit contenir au moins 10 caractères.',
    'يجب أن تحتوي كلمة المرور على 10 أحرف على الأقل.',
  ],
  [
    'recovery.invalidAdmin',
    'Identifiants de l’administrateur incorrects.',
    'بيانات دخول المسؤول غير صحيحة.',
  ],
  ['recovery.return', 'Retour à la connexion', 'العودة إلى تسجيل الدخول'],
  ['recovery.resetting', 'Réinitialisation…', 'جارٍ إعادة التعيين…'],
];
