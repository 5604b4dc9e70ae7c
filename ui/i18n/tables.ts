// The French and Arabic tables, assembled from the partial tables of each
// family. Keeping both languages on one row makes a missing translation
// visible where the key is written.
import { analysisTexts } from './texts/analysis';
import { commonTexts } from './texts/common';
import { crudTextRows, crudTexts } from './texts/crud';
import { errorTexts } from './texts/errors';
import { finalTexts } from './texts/final';
import { masterTexts } from './texts/master';
import { microTexts } from './texts/micro';
import { navigationTexts } from './texts/navigation';
import { plainTexts } from './texts/plain';
import { polishTexts } from './texts/polish';
import { quickTexts } from './texts/quick';
import { recoveryTexts } from './texts/recovery';
import { interfaceTexts } from './texts/interface';
import { frenchSingularTexts } from './texts/singulars';
import { reworkTexts } from './texts/rework';
import type { CrudTextRow, TextRow } from './texts/types';
import { uxTexts } from './texts/ux';
import { uxfinalTexts } from './texts/uxfinal';
import { workflowTexts } from './texts/workflow';

export type Language = 'fr' | 'ar';
export type TranslationTable = Readonly<Record<string, string>>;

const crudFields = ['subtitle', 'search', 'create', 'empty', 'emptyHint'] as const;

/** Expands list-page rows into the keys "crud." + entity + "." + field. */
export function expandCrudTextRows(rows: readonly CrudTextRow[]): TextRow[] {
  return rows.flatMap(([entity, ...texts]) =>
    crudFields.map((field, i): TextRow => [`crud.${entity}.${field}`, texts[i], texts[i + crudFields.length]]),
  );
}

/** The catalogue entities whose list page draws its own header and empty state. */
export const listPageEntities: readonly string[] = crudTextRows.map(([entity]) => entity);

/** The partial tables in merge order; a later row for the same key replaces an earlier one. */
export const textFamilies: readonly (readonly TextRow[])[] = [
  analysisTexts,
  workflowTexts,
  expandCrudTextRows(crudTextRows),
  crudTexts,
  uxfinalTexts,
  microTexts,
  masterTexts,
  quickTexts,
  navigationTexts,
  reworkTexts,
  recoveryTexts,
  finalTexts,
  plainTexts,
  polishTexts,
  commonTexts,
  uxTexts,
  errorTexts,
];

function assemble(column: 1 | 2): TranslationTable {
  const table: Record<string, string> = {};
  for (const rows of textFamilies) {
    for (const row of rows) table[row[0]] = row[column];
  }
  return Object.freeze(table);
}

const interfaceColumn = (column: 1 | 2) => Object.fromEntries(interfaceTexts.map((row) => [row[0], row[column]]));

export const fr: TranslationTable = Object.freeze({ ...assemble(1), ...Object.fromEntries(frenchSingularTexts), ...interfaceColumn(1) });
export const ar: TranslationTable = Object.freeze({ ...assemble(2), ...interfaceColumn(2) });
export const translationTables: Readonly<Record<Language, TranslationTable>> = { fr, ar };
