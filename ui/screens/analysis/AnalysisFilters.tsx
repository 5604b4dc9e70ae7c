import { ChevronDown, RotateCcw, SlidersHorizontal } from 'lucide-react';
import { useId, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../shell/components/Button';
import type { Row } from '../../shell/components/cells';
import { DateField } from '../../shell/components/DateField';
import { FormField } from '../../shell/components/FormField';
import { chosenDirection } from '../../shell/components/textDirection';
import { FilterGroup } from './FilterGroup';
import { activeFilterCount, movementKinds, stockStateOptions, type AnalysisPage, type FilterKey, type Filters } from './model';
import type { OptionLists } from './useAnalysisData';

export interface AnalysisFiltersProps {
  page: AnalysisPage;
  movementView: boolean;
  inventoryView: boolean;
  filters: Filters;
  options: OptionLists;
  onChange(key: FilterKey, value: string): void;
  onReset(): void;
  /** Drawn on the same row as the filter button, at its end. */
  actions?: ReactNode;
}

const recordSelects: { key: FilterKey; label: string; list: keyof OptionLists }[] = [
  { key: 'warehouse_id', label: 'warehouse_id', list: 'warehouses' },
  { key: 'category_id', label: 'category_id', list: 'categories' },
  { key: 'product_id', label: 'product_id', list: 'products' },
];

function RecordSelect({ label, value, rows, onChange }: { label: string; value: string; rows: Row[]; onChange(value: string): void }) {
  const { t } = useTranslation();
  return (
    <FormField label={t(label)}>
      <select dir={chosenDirection(rows, value)} value={value} onChange={(event) => onChange(event.target.value)}>
        <option value="">{t('all')}</option>
        {rows.map((row) => (
          <option key={String(row.id)} value={String(row.id)} dir="auto">
            {String(row.name ?? '')}
          </option>
        ))}
      </select>
    </FormField>
  );
}

function TextFilter({ label, value, type = 'text', onChange }: { label: string; value: string; type?: string; onChange(value: string): void }) {
  const { t } = useTranslation();
  return (
    <FormField label={t(label)}>
      {type === 'date' ? (
        <DateField value={value} onChange={onChange} />
      ) : (
        <input type={type} value={value} onChange={(event) => onChange(event.target.value)} />
      )}
    </FormField>
  );
}

function ChoiceFilter({ label, value, choices, onChange }: { label: string; value: string; choices: string[]; onChange(value: string): void }) {
  const { t } = useTranslation();
  return (
    <FormField label={t(label)}>
      <select value={value} onChange={(event) => onChange(event.target.value)}>
        {choices.map((choice) => (
          <option key={choice} value={choice}>
            {t(choice === '' ? 'all' : choice === 'low' ? 'alerts' : choice)}
          </option>
        ))}
      </select>
    </FormField>
  );
}

/**
 * The filter toolbar: a button that unfolds the filter panel (folded at first,
 * so the table starts high on the page) with the number of filters in use, the
 * reset button, the screen's actions, and the panel.
 */
export function AnalysisFilters({ page, movementView, inventoryView, filters, options, onChange, onReset, actions }: AnalysisFiltersProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const panel = useId();
  const stockStates = page === 'stock' || page === 'alerts' ? stockStateOptions[page] : null;
  const inUse = activeFilterCount(filters);
  return (
    <div className="analysis-toolbar">
      <div className="analysis-filter-bar">
        <Button
          variant="outline"
          icon={<SlidersHorizontal aria-hidden="true" size={16} />}
          aria-expanded={open}
          aria-controls={panel}
          onClick={() => setOpen((value) => !value)}
        >
          {t('analysis.filters')}
          {inUse > 0 && (
            <>
              {' '}
              <span className="filter-count">{inUse}</span>
            </>
          )}
          <ChevronDown aria-hidden="true" className="filter-chevron" size={16} />
        </Button>
        <Button variant="outline" icon={<RotateCcw aria-hidden="true" size={16} />} onClick={onReset}>
          {t('polish.resetFilters')}
        </Button>
      </div>
      {actions}
      <div id={panel} className="analysis-filter-panel" hidden={!open}>
        <FilterGroup label={t(movementView ? 'analysis.identification' : 'analysis.filters')}>
          {!inventoryView && <TextFilter label="search" type="search" value={filters.search} onChange={(value) => onChange('search', value)} />}
          {recordSelects.map(({ key, label, list }) => (
            <RecordSelect key={key} label={label} value={filters[key]} rows={options[list]} onChange={(value) => onChange(key, value)} />
          ))}
          {stockStates && <ChoiceFilter label="uxfinal.stockState" value={filters.alert} choices={stockStates} onChange={(value) => onChange('alert', value)} />}
        </FilterGroup>
        {(movementView || inventoryView) && (
          <FilterGroup label={t('analysis.history')}>
            <TextFilter label="periodFrom" type="date" value={filters.from} onChange={(value) => onChange('from', value)} />
            <TextFilter label="periodTo" type="date" value={filters.to} onChange={(value) => onChange('to', value)} />
            {movementView && (
              <>
                <ChoiceFilter label="type" value={filters.kind} choices={movementKinds} onChange={(value) => onChange('kind', value)} />
                <TextFilter label="reference" value={filters.reference} onChange={(value) => onChange('reference', value)} />
                <TextFilter label="operator_id" value={filters.operator_id} onChange={(value) => onChange('operator_id', value)} />
              </>
            )}
          </FilterGroup>
        )}
      </div>
    </div>
  );
}
