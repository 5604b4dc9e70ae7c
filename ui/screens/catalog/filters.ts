// The list filters the screen applies to the loaded rows.
import { searchKeysOf, type CatalogueEntity, type CatalogueRow } from './entities';

export interface ListFilters {
  search: string;
  /** "" for all, "1" active, "0" archived. */
  status: string;
  /** Products only. */
  category_id: string;
  unit_id: string;
  offset: number;
}

export const noFilters: ListFilters = { search: '', status: '', category_id: '', unit_id: '', offset: 0 };

export function hasFilter(filters: ListFilters): boolean {
  return filters.search !== '' || filters.status !== '' || filters.category_id !== '' || filters.unit_id !== '';
}

export function filterRows(entity: CatalogueEntity, rows: CatalogueRow[], filters: ListFilters): CatalogueRow[] {
  const needle = filters.search.toLocaleLowerCase();
  const keys = searchKeysOf(entity);
  return rows.filter((row) => {
    if (filters.status !== '' && Number(row.active) !== Number(filters.status)) return false;
    if (entity === 'products' && filters.category_id !== '' && row.category_id !== filters.category_id) return false;
    if (needle === '') return true;
    return keys.some((key) => typeof row[key] === 'string' && (row[key] as string).toLocaleLowerCase().includes(needle));
  });
}
