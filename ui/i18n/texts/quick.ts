import type { TextRow } from './types';

export const quickTexts: readonly TextRow[] = [
  ['quick.title', 'Actions rapides', 'إجراءات سريعة'],
  ['quick.entry', 'Nouvelle entrée', 'إدخال جديد'],
  ['quick.exit', 'Nouvelle sortie', 'إخراج جديد'],
  ['quick.transfer', 'Nouveau transfert', 'تحويل جديد'],
  ['quick.inventory', 'Nouvel inventaire', 'جرد جديد'],
  ['quick.out', 'Produits en rupture', 'منتجات نافدة'],
  ['quick.low', 'Produits sous seuil', 'منتجات تحت الحد'],
];
