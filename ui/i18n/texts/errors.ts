import type { TextRow } from './types';

// The text of each error code, looked up as "error." + code.
export const errorTexts: readonly TextRow[] = [
  [
    'error.PRODUCT_HAS_HISTORY',
    'Ce produit possède un historique de stock et ne peut pas être supprimé.',
    'لهذا المنتج سجل مخزون ولا يمكن حذفه.',
  ],
  [
    'error.MASTER_HEADERS',
    'Les colonnes ne correspondent pas au modèle de cet import.',
    'الأعمدة لا تطابق نموذج هذا الاستيراد.',
  ],
  ['error.MASTER_NAME', 'Nom manquant.', 'الاسم مفقود.'],
  ['error.MASTER_CODE', 'Code dépôt manquant ou trop long.', 'رمز المستودع مفقود أو طويل جداً.'],
  [
    'error.MASTER_ICE',
    'ICE invalide : 15 chiffres sont requis.',
    'قيمة ICE غير صالحة: يلزم إدخال 15 رقماً.',
  ],
  ['error.MASTER_EMAIL', 'Adresse email invalide.', 'عنوان البريد الإلكتروني غير صالح.'],
  ['error.MASTER_ACTIVE', 'Actif doit contenir 1 ou 0.', 'يجب أن تكون قيمة نشط 1 أو 0.'],
  [
    'error.MASTER_IDENTITY',
    'Renseignez l’ICE ou le nom, l’adresse et un téléphone ou email pour identifier ce tiers sans ambiguïté.',
    'أدخل ICE أو الاسم والعنوان مع هاتف أو بريد لتحديد الطرف دون التباس.',
  ],
  [
    'error.MASTER_AMBIGUOUS',
    'Plusieurs fiches correspondent à cette identité. Vérifiez les fiches avant d’importer.',
    'تطابق هذه الهوية عدة سجلات. راجع السجلات قبل الاستيراد.',
  ],
  [
    'error.MASTER_IDENTITY_CONFLICT',
    'Cette identité correspond à un autre ICE. Aucun regroupement n’a été effectué.',
    'تطابق هذه الهوية قيمة ICE أخرى. لم تُدمج السجلات.',
  ],
  [
    'error.MASTER_REVIEW_CHANGED',
    'Les données ont changé depuis l’aperçu. Relancez l’aperçu avant de confirmer.',
    'تغيرت البيانات منذ المعاينة. أعد المعاينة قبل التأكيد.',
  ],
  [
    'error.FILE_EXISTS',
    'Ce fichier existe déjà. Choisissez un autre nom pour le conserver.',
    'هذا الملف موجود بالفعل. اختر اسماً آخر للاحتفاظ به.',
  ],
  [
    'error.INVALID_CSV',
    'CSV invalide. Utilisez le modèle fourni.',
    'ملف CSV غير صالح. استخدم النموذج.',
  ],
  ['error.INVALID_UNIT', 'Unité inconnue ou inactive.', 'وحدة غير معروفة أو معطلة.'],
  ['error.INVALID_CATEGORY', 'Catégorie inconnue ou inactive.', 'فئة غير معروفة أو معطلة.'],
  ['error.INVALID_NUMBER', 'Nombre invalide ou précision excessive.', 'عدد غير صالح أو دقة زائدة.'],
  [
    'error.IMPORT_LIMIT',
    'Import limité à 10 000 lignes et 8 Mo.',
    'الاستيراد محدود بـ 10000 صف و8 ميغابايت.',
  ],
  [
    'error.EXPORT_LIMIT',
    'Export limité à 100 000 lignes. Réduisez les filtres.',
    'التصدير محدود بـ 100000 صف. ضيق المرشحات.',
  ],
  [
    'error.PRINT_LIMIT',
    'Impression limitée à 2 000 lignes. Réduisez les filtres ou exportez en CSV.',
    'الطباعة محدودة بـ 2000 صف. ضيق المرشحات أو صدر CSV.',
  ],
  ['error.CONFIRM_REQUIRED', 'Confirmation explicite requise.', 'يلزم التأكيد الصريح.'],
  [
    'error.INVALID_REVERSAL',
    'Annulation impossible. Créez un nouvel ajustement.',
    'الإلغاء غير ممكن. أنشئ تسوية جديدة.',
  ],
  ['error.INVALID_INPUT', 'Vérifiez les valeurs et leur précision.', 'تحقق من القيم ودقتها.'],
  [
    'error.NEGATIVE_STOCK',
    'Stock insuffisant : opération annulée.',
    'المخزون غير كاف: ألغيت العملية.',
  ],
  [
    'error.STOCK_CONFLICT',
    'Le stock a changé depuis le relevé. Créez un nouvel inventaire.',
    'تغير المخزون منذ اللقطة. أنشئ جرداً جديداً.',
  ],
  [
    'error.INCOMPLETE_INVENTORY',
    'Comptez tous les produits avant de valider.',
    'عد جميع المنتجات قبل الاعتماد.',
  ],
  ['error.DUPLICATE_REFERENCE', 'Référence, SKU ou code déjà utilisé.', 'المرجع أو الرمز مستخدم.'],
  [
    'error.INVALID_CREDENTIALS',
    'Identifiant ou mot de passe incorrect.',
    'اسم المستخدم أو كلمة المرور غير صحيحة.',
  ],
  [
    'error.LOGIN_THROTTLED',
    'Trop de tentatives. Réessayez dans une minute.',
    'محاولات كثيرة. حاول بعد دقيقة.',
  ],
  ['error.UNAUTHORIZED', 'Session expirée. Reconnectez-vous.', 'انتهت الجلسة. سجل الدخول مجدداً.'],
  ['error.FORBIDDEN', 'Accès refusé.', 'غير مسموح.'],
  [
    'error.LAST_ADMIN',
    'Conservez au moins un administrateur actif.',
    'احتفظ بمسؤول نشط واحد على الأقل.',
  ],
  ['error.RESERVED_ROLE', 'Le rôle administrateur est protégé.', 'دور المسؤول محمي.'],
  [
    'error.REFERENCE_IN_USE',
    'Cet élément est encore utilisé ou contient du stock.',
    'العنصر مستخدم أو يحتوي مخزوناً.',
  ],
  [
    'error.INVALID_PATH',
    'Choisissez un nouveau fichier hors du dossier de données.',
    'اختر ملفاً جديداً خارج مجلد البيانات.',
  ],
  [
    'error.INCOMPATIBLE_DATABASE',
    'Cette sauvegarde appartient à un autre produit ou à une version incompatible.',
    'النسخة تخص منتجاً آخر أو إصداراً غير متوافق.',
  ],
  ['error.INVALID_BACKUP', 'Sauvegarde invalide ou incohérente.', 'نسخة غير صالحة أو غير متسقة.'],
  [
    'error.PERMISSION_DEPENDENCY',
    'Ajoutez les droits de consultation correspondants.',
    'أضف صلاحيات الاطلاع المناسبة.',
  ],
  ['error.INACTIVE_REFERENCE', 'Choisissez un élément actif.', 'اختر عنصراً نشطاً.'],
  ['error.INVALID_TRANSFER', 'Choisissez deux dépôts différents.', 'اختر مستودعين مختلفين.'],
  [
    'error.INVALID_INVENTORY',
    'Cet inventaire ne peut plus être modifié.',
    'لا يمكن تعديل هذا الجرد.',
  ],
  ['error.INVALID_DATE', 'Date invalide.', 'تاريخ غير صالح.'],
  ['error.STOCK_LIMIT', 'Limite de quantité atteinte.', 'بلغ حد الكمية.'],
  ['error.STORAGE_ERROR', 'Opération de stockage impossible.', 'تعذرت عملية التخزين.'],
];
