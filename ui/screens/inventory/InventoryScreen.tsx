import '../operations/operations.css';
import { Plus } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { DateField } from '../../shell/components/DateField';
import { Button } from '../../shell/components/Button';
import { DataTable } from '../../shell/components/DataTable';
import { FilterBar } from '../../shell/components/FilterBar';
import { chosenDirection } from '../../shell/components/textDirection';
import { isCalendarDate } from '../../shell/formats';
import type { ScreenProps } from '../../shell/screens';
import { useSession } from '../../shell/SessionContext';
import type { NamedRow } from '../operations/model';
import { InventoryCounting } from './InventoryCounting';
import { InventoryCreateForm, type InventoryFields } from './InventoryCreateForm';
import type { InventoryRow } from './model';

interface ListFilters {
  status: string;
  warehouse_id: string;
  from: string;
  to: string;
}

const NO_FILTERS: ListFilters = { status: '', warehouse_id: '', from: '', to: '' };

/** A date bound whose field names no date filters nothing; its field says so. */
const bound = (date: string) => (isCalendarDate(date) ? date : '');

function passes(row: InventoryRow, filters: ListFilters): boolean {
  const from = bound(filters.from);
  const to = bound(filters.to);
  return (
    (!filters.status || row.status === filters.status) &&
    (!filters.warehouse_id || row.warehouse_id === filters.warehouse_id) &&
    (!from || row.date >= from) &&
    (!to || row.date <= to)
  );
}

export function InventoryScreen({ params }: ScreenProps) {
  const { t } = useTranslation();
  const { call, can, fail, done } = useSession();
  const mayCreate = can('stock.inventory');
  const [inventories, setInventories] = useState<InventoryRow[]>([]);
  const [categories, setCategories] = useState<NamedRow[]>([]);
  const [warehouses, setWarehouses] = useState<NamedRow[]>([]);
  const [filters, setFilters] = useState<ListFilters>(NO_FILTERS);
  const [creating, setCreating] = useState(params.create === true && mayCreate);
  const [open, setOpen] = useState<InventoryRow | null>(null);
  const [busy, setBusy] = useState(false);
  const screen = useRef<HTMLElement>(null);
  // Where the keyboard was when the counting view opened, to return there when it closes.
  const opener = useRef<Element | null>(null);

  /** Focus back where the user was, else on the create button, else on the list's first button. */
  const resumeFocus = (target: Element | null = null) =>
    requestAnimationFrame(() => {
      const fallback = screen.current?.querySelector<HTMLButtonElement>('[data-inventory-create]:not(:disabled), .data-table button');
      ((target?.isConnected ? target : fallback) as HTMLElement | null | undefined)?.focus();
    });

  const openInventory = (row: InventoryRow | null) => {
    // After the create form's busy submit the focus rests on the page body: nothing to return to.
    opener.current = document.activeElement === document.body ? null : document.activeElement;
    setOpen(row);
  };

  const closeInventory = () => {
    setOpen(null);
    resumeFocus(opener.current);
  };

  const loadList = useCallback(async () => {
    const rows = await call<InventoryRow[]>('inventory.list');
    setInventories(rows);
    return rows;
  }, [call]);

  const loadCategories = useCallback(() => {
    if (can('categories.view')) call<NamedRow[]>('catalog.list', { entity: 'categories' }).then(setCategories, fail);
  }, [call, can, fail]);

  useEffect(() => {
    loadList().catch(fail);
    loadCategories();
    if (can('warehouses.view')) call<NamedRow[]>('catalog.list', { entity: 'warehouses' }).then(setWarehouses, fail);
  }, [call, can, fail, loadList, loadCategories]);

  const create = async (fields: InventoryFields) => {
    setBusy(true);
    try {
      const { id } = await call<{ id: string }>('inventory.create', { ...fields });
      done();
      setCreating(false);
      const rows = await loadList();
      openInventory(rows.find((row) => row.id === id) ?? null);
    } catch (reason) {
      fail(reason);
    } finally {
      setBusy(false);
    }
  };

  const change = (update: Partial<ListFilters>) => setFilters((previous) => ({ ...previous, ...update }));

  return (
    <section ref={screen} className="inventory-screen">
      <p className="form-help">{t('inventoryHint')}</p>
      <FilterBar>
        <select name="status" aria-label={t('status')} value={filters.status} onChange={(event) => change({ status: event.target.value })}>
          <option value="">{t('all')}</option>
          <option value="draft">{t('draft')}</option>
          <option value="validated">{t('validated')}</option>
        </select>
        <select
          name="warehouse_id"
          aria-label={t('warehouse_id')}
          dir={chosenDirection(warehouses, filters.warehouse_id)}
          value={filters.warehouse_id}
          onChange={(event) => change({ warehouse_id: event.target.value })}
        >
          <option value="">{t('all')}</option>
          {warehouses.map((row) => (
            <option key={row.id} value={row.id} dir="auto">
              {row.name}
            </option>
          ))}
        </select>
        <DateField name="from" aria-label={t('periodFrom')} value={filters.from} onChange={(from) => change({ from })} />
        <DateField name="to" aria-label={t('periodTo')} value={filters.to} onChange={(to) => change({ to })} />
        <Button variant="outline" onClick={() => setFilters(NO_FILTERS)}>
          {t('polish.resetFilters')}
        </Button>
        {mayCreate && (
          <Button data-inventory-create icon={<Plus aria-hidden="true" size={16} />} onClick={() => setCreating(true)}>
            {t('newInventory')}
          </Button>
        )}
      </FilterBar>
      {creating && (
        <InventoryCreateForm
          categories={categories}
          warehouses={warehouses}
          busy={busy}
          onCancel={() => {
            setCreating(false);
            resumeFocus();
          }}
          onSubmit={(fields) => void create(fields)}
        />
      )}
      <DataTable
        rows={inventories.filter((row) => passes(row, filters))}
        columns={['reference', 'date', 'warehouse', 'status']}
        label={t('inventory')}
        emptyKey="polish.emptyInventory"
        rowActions={(row) => (
          <Button variant="ghost" onClick={() => openInventory(row)}>
            {t('open')}
          </Button>
        )}
      />
      {open && (
        <InventoryCounting
          key={open.id}
          inventory={open}
          onClose={closeInventory}
          onValidated={() => {
            closeInventory();
            loadList().catch(fail);
            loadCategories();
          }}
        />
      )}
    </section>
  );
}
