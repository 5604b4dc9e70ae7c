// Turning a stored row into the form's editable values and back.
import { formatScaledInput, parseScaled } from '../../shell/formats';
import { entityFormFields, referenceFields, scaleOf, type CatalogueEntity, type CatalogueRow } from './entities';
import { parsePermissions } from './permissions';

export interface OpenRecord {
  values: CatalogueRow;
  permissions: string[];
  isNew: boolean;
}

const NO_MAXIMUM = 'maximum_stock';

/** A row (or none, for a new record) as the form edits it: scaled numbers become text. */
export function openRecord(entity: CatalogueEntity, row: CatalogueRow | null): OpenRecord {
  const values: CatalogueRow = row ? { ...row } : { active: 1 };
  for (const field of entityFormFields[entity]) {
    const decimals = scaleOf(field);
    if (decimals === null) continue;
    const stored = values[field];
    const missing = stored === null || stored === undefined || stored === '';
    values[field] = missing ? (field === NO_MAXIMUM ? '' : '0') : formatScaledInput(stored as string | number, decimals);
  }
  return { values, permissions: parsePermissions(row?.permissions), isNew: row === null };
}

/**
 * The record sent to catalog.save: every key of the row, scaled texts parsed back,
 * an unset reference as null. Throws INVALID_INPUT for a number that does not parse.
 */
export function recordToSave(entity: CatalogueEntity, open: OpenRecord): CatalogueRow {
  const record: CatalogueRow = { ...open.values };
  for (const field of entityFormFields[entity]) {
    const value = record[field];
    const decimals = scaleOf(field);
    if (decimals !== null) {
      const text = String(value ?? '');
      record[field] = field === NO_MAXIMUM && text.trim() === '' ? null : parseScaled(text, decimals);
    } else if (field in referenceFields) {
      record[field] = value === '' || value === undefined ? null : value;
    } else if (field === 'active') {
      record[field] = Number(value);
    }
  }
  if (entity === 'roles') record.permissions = open.permissions;
  return record;
}

/** A stored row saved back unchanged but active again (a role's permissions as an array). */
export function reactivated(entity: CatalogueEntity, row: CatalogueRow): CatalogueRow {
  const record: CatalogueRow = { ...row, active: 1 };
  if (entity === 'roles') record.permissions = parsePermissions(row.permissions);
  return record;
}
