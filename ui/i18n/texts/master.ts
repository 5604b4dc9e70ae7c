import type { TextRow } from './types';

export const masterTexts: readonly TextRow[] = [
  ['master.import', 'Importer : {{entity}}', 'استيراد: {{entity}}'],
  [
    'master.hint',
    'Importez un fichier CSV conforme au modèle. L’aperçu vérifie chaque ligne avant tout enregistrement.',
    'استورد ملف CSV مطابقاً للنموذج. تتحقق المعاينة من كل صف قبل حفظ أي بيانات.',
  ],
  [
    'master.identity.categories',
    'Reconnaissance par nom exact normalisé. La description est enregistrée dans les notes.',
    'التعرف بالاسم المطابق تماماً بعد توحيد كتابته. يُحفظ الوصف في الملاحظات.',
  ],
  [
    'master.identity.warehouses',
    'Reconnaissance par code unique, jamais par le seul nom. Les quantités de stock restent inchangées.',
    'التعرف بالرمز الفريد، وليس بالاسم وحده أبداً. تبقى كميات المخزون دون تغيير.',
  ],
  [
    'master.identity.parties',
    'Reconnaissance par ICE unique ou identité complète exacte : nom, adresse et téléphone ou email. Aucun rapprochement approximatif. Un ICE existant n’est pas effacé par une cellule vide.',
    'التعرف بقيمة ICE فريدة أو بهوية كاملة مطابقة: الاسم والعنوان والهاتف أو البريد الإلكتروني. لا مطابقة تقريبية. لا تمحو خلية فارغة قيمة ICE موجودة.',
  ],
  ['master.policy', 'Règle pour les fiches existantes', 'قاعدة التعامل مع السجلات الموجودة'],
  ['master.total', 'Lignes', 'الصفوف'],
  ['master.valid', 'Valides', 'صالحة'],
  ['master.existing', 'Existantes', 'موجودة'],
  ['master.updated', 'Mises à jour', 'محدثة'],
  ['master.skipped', 'Ignorées', 'متجاهلة'],
  ['master.rejected', 'Rejetées', 'مرفوضة'],
  ['master.created', 'Créées', 'جديدة'],
  [
    'master.result',
    'Import terminé : {{created}} créées, {{updated}} mises à jour, {{skipped}} ignorées, {{rejected}} rejetées sur {{total}} lignes.',
    'اكتمل الاستيراد — جديدة: {{created}}، محدَّثة: {{updated}}، متجاهَلة: {{skipped}}، مرفوضة: {{rejected}}، إجمالي الصفوف: {{total}}.',
  ],
  ['master.rowError', 'Ligne {{row}} — {{message}}', 'الصف {{row}} — {{message}}'],
  [
    'master.confirm',
    'Appliquer cet import vérifié ? Les fiches seront créées ou mises à jour selon l’aperçu.',
    'تطبيق هذا الاستيراد بعد مراجعته؟ ستُنشأ السجلات أو تُحدَّث وفق المعاينة.',
  ],
  [
    'master.fileError',
    'Le fichier CSV n’a pas pu être lu. Sélectionnez un CSV UTF-8 de moins de 8 Mo.',
    'تعذرت قراءة ملف CSV. اختر ملف CSV بترميز UTF-8 لا يتجاوز حجمه 8 ميغابايت.',
  ],
  [
    'master.validationError',
    'L’aperçu n’a pas pu être établi. Vérifiez le fichier.',
    'تعذر إعداد المعاينة. تحقق من الملف.',
  ],
  ['master.templateError', 'Le modèle n’a pas pu être enregistré.', 'تعذر حفظ النموذج.'],
  [
    'master.failure',
    'L’import a échoué. Aucune donnée n’a été modifiée.',
    'فشل الاستيراد. لم تُعدَّل أي بيانات.',
  ],
];
