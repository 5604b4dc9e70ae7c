import type { TextRow } from './types';

export const uxfinalTexts: readonly TextRow[] = [
  [
    'uxfinal.dashboardSubtitle',
    'Vue d’ensemble du stock et des opérations du mois.',
    'نظرة عامة على المخزون وعمليات الشهر.',
  ],
  [
    'uxfinal.productsSubtitle',
    'Gérez vos produits, leurs prix et leurs seuils.',
    'أدر منتجاتك وأسعارها وعتباتها.',
  ],
  ['uxfinal.rowActions', 'Actions pour', 'إجراءات'],
  ['uxfinal.selectPage', 'Sélectionner les lignes de la page', 'تحديد صفوف الصفحة'],
  ['uxfinal.stockState', 'État du stock', 'حالة المخزون'],
  ['uxfinal.stock.ok', 'En stock', 'متوفر'],
  ['uxfinal.stock.low', 'Stock faible', 'مخزون منخفض'],
  ['uxfinal.stock.out', 'Rupture', 'نفاد'],
  ['uxfinal.stock.unknown', 'Non disponible', 'غير متاح'],
  ['uxfinal.allUnits', 'Toutes les unités', 'جميع الوحدات'],
  ['uxfinal.delete', 'Supprimer', 'حذف'],
  ['uxfinal.deleteTitle', 'Supprimer le produit', 'حذف المنتج'],
  [
    'uxfinal.deleteMessage',
    'Supprimer définitivement « {{name}} » ? Cette action est irréversible.',
    'حذف «{{name}}» نهائياً؟ لا يمكن التراجع عن هذا الإجراء.',
  ],
  ['uxfinal.historyTitle', 'Suppression impossible', 'تعذر الحذف'],
  [
    'uxfinal.historyMessage',
    'Ce produit possède un historique de stock et ne peut pas être supprimé. Vous pouvez l’archiver pour le retirer des listes.',
    'لهذا المنتج سجل مخزون ولا يمكن حذفه. يمكنك أرشفته لإخفائه من القوائم.',
  ],
  ['uxfinal.deactivateProduct', 'Archiver le produit', 'أرشفة المنتج'],
  ['uxfinal.activate', 'Activer', 'تفعيل'],
  ['uxfinal.deactivate', 'Désactiver', 'تعطيل'],
  ['uxfinal.stockColumn', 'Stock', 'المخزون'],
  ['uxfinal.context', 'Espace de travail', 'مساحة العمل'],
  ['uxfinal.outAction', 'Voir les ruptures', 'عرض حالات النفاد'],
  ['uxfinal.lowAction', 'Voir les stocks faibles', 'عرض المخزون المنخفض'],
];
