import { Plus } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../shell/components/Button';
import { FilterBar } from '../../shell/components/FilterBar';
import { chosenDirection } from '../../shell/components/textDirection';
import { isListPage, stockStateChoices, type CatalogueEntity, type CatalogueRow } from './entities';
import type { ListFilters } from './filters';
import type { References } from './useCatalogueData';

export interface CatalogueFiltersProps {
  entity: CatalogueEntity;
  filters: ListFilters;
  references: References;
  /** Shown for users and roles, whose page has no header of its own. */
  onCreate?: () => void;
  onChange(filters: ListFilters): void;
}

interface ReferenceFilterProps {
  label: string;
  allText: string;
  rows: CatalogueRow[] | undefined;
  value: string;
  onChange(value: string): void;
}

/**
 * A choice among the records of a reference list; the empty value means all.
 * Called as a function so the filter bar sees the select itself and labels it.
 */
function referenceSelect({ label, allText, rows = [], value, onChange }: ReferenceFilterProps) {
  return (
    <select aria-label={label} dir={chosenDirection(rows, value)} value={value} onChange={(event) => onChange(event.target.value)}>
      <option value="">{allText}</option>
      {rows.map((row) => (
        <option key={String(row.id)} value={String(row.id)} dir="auto">
          {String(row.name ?? '')}
        </option>
      ))}
    </select>
  );
}

export function CatalogueFilters({ entity, filters, references, onCreate, onChange }: CatalogueFiltersProps) {
  const { t } = useTranslation();
  // Any change of a filter starts the products again from their first page.
  const set = (change: Partial<ListFilters>) => onChange({ ...filters, ...change, offset: 0 });
  const products = entity === 'products';
  return (
    <FilterBar className="catalogue-filters">
      <input
        type="search"
        aria-label={t('search')}
        placeholder={isListPage(entity) ? t(`crud.${entity}.search`) : undefined}
        value={filters.search}
        onChange={(event) => set({ search: event.target.value })}
      />
      <select aria-label={t('status')} value={filters.status} onChange={(event) => set({ status: event.target.value })}>
        <option value="">{t('all')}</option>
        <option value="1">{t('active')}</option>
        <option value="0">{t('inactive')}</option>
      </select>
      {products &&
        referenceSelect({
          label: t('category'),
          allText: t('all'),
          rows: references.categories,
          value: filters.category_id,
          onChange: (category_id) => set({ category_id }),
        })}
      {products &&
        referenceSelect({
          label: t('unit'),
          allText: t('uxfinal.allUnits'),
          rows: references.units,
          value: filters.unit_id,
          onChange: (unit_id) => set({ unit_id }),
        })}
      {products && (
        <select aria-label={t('uxfinal.stockState')} value={filters.stock_state} onChange={(event) => set({ stock_state: event.target.value })}>
          <option value="">{t('all')}</option>
          {stockStateChoices.map((state) => (
            <option key={state} value={state}>
              {t(`uxfinal.stock.${state}`)}
            </option>
          ))}
        </select>
      )}
      {onCreate && (
        <Button icon={<Plus aria-hidden="true" size={16} />} onClick={onCreate}>
          {t('new')}
        </Button>
      )}
    </FilterBar>
  );
}
