import type { TextRow } from './types';

export const uxTexts: readonly TextRow[] = [
  ['ux.retry', 'Réessayer', 'أعد المحاولة'],
  ['ux.results', 'Résultats : {{value}}', 'النتائج: {{value}}'],
  ['ux.compact', 'Affichage compact', 'عرض مضغوط'],
];
