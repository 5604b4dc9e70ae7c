// The list filters the screen applies to the loaded rows.
import { containsFolded } from '../../shell/textSearch';
import { productStockState, searchKeysOf, type CatalogueEntity, type CatalogueRow } from './entities';

export interface ListFilters {
  search: string;
  /** "" for all, "1" active, "0" archived. */
  status: string;
  /** Products only. */
  category_id: string;
  unit_id: string;
  /** "" for all, else a state of `stockStateOf`. Products only. */
  stock_state: string;
  offset: number;
}

export const noFilters: ListFilters = { search: '', status: '', category_id: '', unit_id: '', stock_state: '', offset: 0 };

export function hasFilter(filters: ListFilters): boolean {
  return (
    filters.search !== '' || filters.status !== '' || filters.category_id !== '' || filters.unit_id !== '' || filters.stock_state !== ''
  );
}

export function filterRows(entity: CatalogueEntity, rows: CatalogueRow[], filters: ListFilters): CatalogueRow[] {
  const products = entity === 'products';
  // Products come from the engine's search, which matched the text already (barcodes whole, for one).
  const needle = products ? '' : filters.search;
  const keys = searchKeysOf(entity);
  return rows.filter((row) => {
    if (filters.status !== '' && Number(row.active) !== Number(filters.status)) return false;
    if (products && filters.category_id !== '' && row.category_id !== filters.category_id) return false;
    if (products && filters.stock_state !== '' && productStockState(row) !== filters.stock_state) return false;
    if (needle === '') return true;
    return keys.some((key) => typeof row[key] === 'string' && containsFolded(row[key] as string, needle));
  });
}
