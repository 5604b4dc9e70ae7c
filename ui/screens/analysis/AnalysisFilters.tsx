import { RotateCcw } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../shell/components/Button';
import type { Row } from '../../shell/components/cells';
import { DateField } from '../../shell/components/DateField';
import { FormField } from '../../shell/components/FormField';
import { FilterGroup } from './FilterGroup';
import { movementKinds, stockStateOptions, type AnalysisPage, type FilterKey, type Filters } from './model';
import type { OptionLists } from './useAnalysisData';

export interface AnalysisFiltersProps {
  page: AnalysisPage;
  movementView: boolean;
  inventoryView: boolean;
  filters: Filters;
  options: OptionLists;
  onChange(key: FilterKey, value: string): void;
  onReset(): void;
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
      <select value={value} onChange={(event) => onChange(event.target.value)}>
        <option value="">{t('all')}</option>
        {rows.map((row) => (
          <option key={String(row.id)} value={String(row.id)}>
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

export function AnalysisFilters({ page, movementView, inventoryView, filters, options, onChange, onReset }: AnalysisFiltersProps) {
  const { t } = useTranslation();
  const stockStates = page === 'stock' || page === 'alerts' ? stockStateOptions[page] : null;
  return (
    <div className="analysis-toolbar">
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
      <Button variant="outline" icon={<RotateCcw aria-hidden="true" size={16} />} onClick={onReset}>
        {t('polish.resetFilters')}
      </Button>
    </div>
  );
}
