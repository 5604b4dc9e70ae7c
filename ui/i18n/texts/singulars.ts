/**
 * French singular forms ("_one") of counted sentences whose plural text is
 * fixed as it stands: French uses them for 0 and 1. Arabic needs none here: its
 * texts put each count after a label. The sentences that hold several counts
 * take as `count` the largest of them (the total of lines, where they show
 * one), so the singular form serves when every count in it is 0 or 1.
 */
export const frenchSingularTexts: readonly (readonly [key: string, fr: string])[] = [
  ['importReview_one', '{{count}} ligne à examiner'],
  ['importSummary_one', 'Import terminé : {{created}} créé, {{updated}} mis à jour, {{skipped}} ignoré, {{rejected}} rejeté.'],
  ['master.result_one', 'Import terminé : {{created}} créée, {{updated}} mise à jour, {{skipped}} ignorée, {{rejected}} rejetée sur {{total}} ligne.'],
];
