// The products picked for a bulk change or an export: kept across pages, chosen
// row by row or a page at a time.
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { SelectionCheckbox } from '../../shell/components/States';
import { rowName, type CatalogueRow } from './entities';

export interface ProductSelection {
  selected: string[];
  /** The header's box: all rows of the page, some of them (indeterminate) or none. */
  header: ReactNode;
  cell(row: CatalogueRow): ReactNode;
  clear(): void;
  remove(id: string): void;
}

export function useProductSelection(pageRows: CatalogueRow[]): ProductSelection {
  const { t } = useTranslation();
  const [selected, setSelected] = useState<string[]>([]);
  const pageIds = pageRows.map((row) => String(row.id));
  const chosenOnPage = pageIds.filter((id) => selected.includes(id)).length;
  const wholePage = pageIds.length > 0 && chosenOnPage === pageIds.length;

  const setPage = (on: boolean) =>
    setSelected((current) => (on ? [...new Set([...current, ...pageIds])] : current.filter((id) => !pageIds.includes(id))));
  const setOne = (id: string, on: boolean) =>
    setSelected((current) => (on ? [...current.filter((other) => other !== id), id] : current.filter((other) => other !== id)));

  return {
    selected,
    header: (
      <SelectionCheckbox
        label={t('uxfinal.selectPage')}
        checked={wholePage}
        indeterminate={chosenOnPage > 0 && !wholePage}
        disabled={pageIds.length === 0}
        onChange={setPage}
      />
    ),
    cell: (row) => (
      <SelectionCheckbox label={rowName(row)} checked={selected.includes(String(row.id))} onChange={(on) => setOne(String(row.id), on)} />
    ),
    clear: () => setSelected([]),
    remove: (id) => setSelected((current) => current.filter((other) => other !== id)),
  };
}
