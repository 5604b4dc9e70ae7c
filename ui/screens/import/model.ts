// What both import panels share: the reply shapes, the policies, the step
// reached and the texts of row errors.
import type { TFunction } from 'i18next';
import { fr } from '../../i18n';

export type ImportPolicy = 'skip' | 'update' | 'new';
/** In the order the choice offers them; "skip" is the default. */
export const importPolicies: ImportPolicy[] = ['skip', 'update', 'new'];
export const DEFAULT_POLICY: ImportPolicy = 'skip';

export type RowAction = 'create' | 'update' | 'skip' | 'reject';

export interface ImportError {
  row: number;
  error: string;
}

export interface ProductImportRow {
  row: number;
  action: RowAction;
  record: { sku?: string; name?: string } | null;
  error: string | null;
}

export interface ProductImportPreview {
  policy: string;
  rows: ProductImportRow[];
}

export interface ProductImportSummary {
  created: number;
  updated: number;
  skipped: number;
  rejected: number;
  errors: ImportError[];
}

export type MasterEntity = 'categories' | 'warehouses' | 'suppliers' | 'clients';
export const masterEntities: MasterEntity[] = ['categories', 'warehouses', 'suppliers', 'clients'];

export interface MasterImportRow {
  row: number;
  action: RowAction;
  existing: boolean;
  record: { code?: string; name?: string } | null;
  error: string | null;
}

export interface MasterImportPreview {
  entity: string;
  policy: string;
  rows: MasterImportRow[];
  review_hash: string;
}

export interface MasterImportSummary {
  total: number;
  valid: number;
  existing: number;
  created: number;
  updated: number;
  skipped: number;
  rejected: number;
  errors: ImportError[];
}

/** The names offered when a master-data template is saved; unlike the product template, undated. */
export const masterTemplateFileNames: Record<MasterEntity, string> = {
  categories: 'Categories_Template.csv',
  warehouses: 'Depots_Template.csv',
  suppliers: 'Fournisseurs_Template.csv',
  clients: 'Clients_Template.csv',
};

export const PRODUCT_TEMPLATE_NAME = 'Modele-produits.csv';

export interface StepState {
  text: string;
  preview: unknown;
  confirming: boolean;
  result: unknown;
}

/** The step the user is at, 0 (file) to 4 (result): each later stage reached wins. */
export function currentStep({ text, preview, confirming, result }: StepState): number {
  if (result) return 4;
  if (confirming) return 3;
  if (preview) return 2;
  return text !== '' ? 1 : 0;
}

/** A panel holds something the user would lose by closing it. */
export function isDirty(state: { text: string; fileName: string; preview: unknown; policy: ImportPolicy; result: unknown }): boolean {
  if (state.result) return false;
  return state.text !== '' || state.fileName !== '' || Boolean(state.preview) || state.policy !== DEFAULT_POLICY;
}

/** Only a preview with a row to create or update has anything to confirm. */
export function hasRowsToImport(rows: { action: RowAction }[]): boolean {
  return rows.some((row) => row.action === 'create' || row.action === 'update');
}

/** Whether a failure code has a text of its own. */
export const hasErrorText = (code: string) => Object.hasOwn(fr, `error.${code}`);

/** The text of a rejected row's code, or the general one for a code without a text. */
export function rowErrorText(t: TFunction, code: string | null | undefined): string {
  return code && hasErrorText(code) ? t(`error.${code}`) : t('common.errors.validation');
}
