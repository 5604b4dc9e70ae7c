import type { TextRow } from './types';

export const uxTexts: readonly TextRow[] = [
  ['ux.retry', 'Réessayer', 'إعادة المحاولة'],
  ['ux.results', 'Résultats : {{value}}', 'النتائج: {{value}}'],
  ['ux.compact', 'Affichage compact', 'عرض مُدمج'],
];
