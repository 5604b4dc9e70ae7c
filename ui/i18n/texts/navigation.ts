import type { TextRow } from './types';

export const navigationTexts: readonly TextRow[] = [
  ['navigation.alerts', 'Alertes', 'التنبيهات'],
];
