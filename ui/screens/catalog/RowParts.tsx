// What a catalogue row shows beyond the table's own cells: reference names, the
// stock state, product names that open the detail, and the row's actions.
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../shell/components/Button';
import { StockStateBadge } from '../../shell/components/cells';
import { CutText } from '../../shell/components/CutText';
import { RowActionMenu, type RowActionItem } from '../../shell/components/RowActionMenu';
import { isActive, productStockState, referenceColumns, rowName, type CatalogueEntity, type CatalogueRow } from './entities';
import type { References } from './useCatalogueData';

const MISSING = '—';

/** The name of the record a reference column points at; the unit falls back to the name the search row carries. */
function referenceName(row: CatalogueRow, column: string, references: References): string {
  const { field, entity } = referenceColumns[column];
  const found = (references[entity] ?? []).find((candidate) => candidate.id === row[field]);
  if (found) return String(found.name ?? MISSING);
  if (column === 'unit' && typeof row.unit === 'string') return row.unit;
  return MISSING;
}

/** A product row with the name of its category, which search rows carry only as an id. */
export function withCategoryName(row: CatalogueRow, references: References): CatalogueRow {
  const name = referenceName(row, 'category', references);
  return name === MISSING ? row : { ...row, category: name };
}

/** A cell the screen draws itself, or undefined for the table's standard one. */
export function catalogueCell(
  entity: CatalogueEntity,
  row: CatalogueRow,
  column: string,
  references: References,
  onOpen: (row: CatalogueRow) => void,
): ReactNode | undefined {
  if (column in referenceColumns) {
    const name = referenceName(row, column, references);
    // Cut like every other name cell, so a long name keeps its row on one line.
    return name === MISSING ? name : <CutText text={name} />;
  }
  if (column === 'stock_state') return <StockStateBadge value={productStockState(row)} />;
  if (entity === 'products' && column === 'name') {
    const name = String(row.name ?? '');
    return (
      <button type="button" className="name-button" onClick={() => onOpen(row)}>
        <CutText text={name} />
      </button>
    );
  }
  return undefined;
}

export interface RowActionsProps {
  entity: CatalogueEntity;
  row: CatalogueRow;
  busy: boolean;
  /** Given for the entities with a detail panel. */
  onOpen?: () => void;
  /** Given to users who may change the entity. */
  onChange?: { edit(): void; archive(): void; activate(): void; remove(): void };
}

/**
 * The row's actions: for users who may change the entity, one menu (which also
 * opens the detail); for the others, an open button when the entity has a detail.
 */
export function RowActions({ entity, row, busy, onOpen, onChange }: RowActionsProps) {
  const { t } = useTranslation();
  const name = rowName(row);
  if (!onChange)
    return onOpen ? (
      <Button variant="ghost" aria-label={`${t('open')} ${name}`} onClick={onOpen}>
        {t('open')}
      </Button>
    ) : null;
  const builtInAdmin = entity === 'roles' && row.id === 'admin';
  // Edit stays the first entry, where users of the other lists find it.
  const items: RowActionItem[] = [{ label: t('edit'), disabled: builtInAdmin, onClick: onChange.edit }];
  if (onOpen) items.push({ label: t('open'), onClick: onOpen });
  if (isActive(row)) items.push({ label: t('archive'), disabled: builtInAdmin, onClick: onChange.archive });
  else items.push({ label: t('uxfinal.activate'), onClick: onChange.activate });
  if (entity === 'products') items.push({ label: t('uxfinal.delete'), danger: true, onClick: onChange.remove });
  return <RowActionMenu name={name} items={items} disabled={busy} />;
}
