import type { TFunction } from 'i18next';

// Action words with a text of their own.
const ownTexts = new Set([
  'LOGIN_FAILED',
  'LOGIN_SUCCEEDED',
  'LOGOUT',
  'ADMIN_CREATED',
  'STOCK_ENTRY',
  'STOCK_EXIT',
  'STOCK_TRANSFER',
  'STOCK_ADJUSTMENT',
  'STOCK_REVERSED',
]);

const SAVED_ENTITY = /^(PRODUCTS|WAREHOUSES|CATEGORIES|UNITS|SUPPLIERS|CLIENTS|USERS|ROLES)_SAVED$/;

// Action words shown with the text of a related action or page.
const relatedKeys = new Map<string, string>([
  ['SETTINGS_UPDATED', 'settings'],
  ['COMPANY_UPDATED', 'polish.company'],
  ['CATALOG_ARCHIVED', 'archive'],
  ['PRODUCT_BULK_UPDATED', 'products'],
  ['STOCK_POSTED', 'posted'],
  ['DOCUMENT_POSTED', 'posted'],
  ['DOCUMENT_REVERSED', 'reverse'],
  ['INVENTORY_CREATED', 'newInventory'],
  ['INVENTORY_COUNTED', 'saveCounts'],
  ['INVENTORY_VALIDATED', 'validateInventory'],
  ['BACKUP_CREATED', 'createBackup'],
  ['BACKUP_RESTORED', 'restoreBackup'],
  ['COMMERCIAL_EXPORTED', 'polish.exportSaved'],
  ['REPORT_EXPORTED', 'polish.exportSaved'],
  ['PRODUCTS_IMPORTED', 'importProducts'],
  ['PRODUCT_IMPORT', 'importProducts'],
]);

/** The readable text of an audit entry's action word; unknown words get the generic audit text. */
export function auditActionLabel(action: string, t: TFunction): string {
  if (ownTexts.has(action)) return t(`final.audit.${action}`);
  const saved = SAVED_ENTITY.exec(action);
  if (saved) return `${t(saved[1].toLowerCase())} · ${t('save')}`;
  const related = relatedKeys.get(action);
  return t(related ?? 'audit');
}
