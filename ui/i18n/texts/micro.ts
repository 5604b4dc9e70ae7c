import type { TextRow } from './types';

export const microTexts: readonly TextRow[] = [
  ['micro.quickAnalysis', 'Analyse rapide', 'تحليل سريع'],
];
