import './catalog.css';
import { useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorKey } from '../../i18n';
import { DataTable } from '../../shell/components/DataTable';
import { RowActionMenu, type RowActionItem } from '../../shell/components/RowActionMenu';
import { DiscardChangesDialog, useLeaveGuard } from '../../shell/components/useLeaveGuard';
import type { ScreenProps } from '../../shell/screens';
import { rejectionCode } from '../../shell/session';
import { useSession } from '../../shell/SessionContext';
import { CatalogueFilters } from './CatalogueFilters';
import { CatalogueForm } from './CatalogueForm';
import {
  compactColumns,
  entityColumns,
  isActive,
  isListPage,
  managePermission,
  referenceColumns,
  rowName,
  type CatalogueEntity,
  type CatalogueRow,
} from './entities';
import { filterRows, hasFilter, noFilters, type ListFilters } from './filters';
import { EmptyList, ListHeader, ProductPager } from './ListParts';
import { PendingDialogs, type Pending } from './PendingDialogs';
import { openRecord, reactivated, recordToSave, type OpenRecord } from './recordForm';
import { PRODUCT_PAGE_SIZE, useCatalogueData, type References } from './useCatalogueData';

const MISSING = '—';

/** The name of the record a reference column points at; the unit falls back to the name the search row carries. */
function referenceName(row: CatalogueRow, column: string, references: References): string {
  const { field, entity } = referenceColumns[column];
  const found = (references[entity] ?? []).find((candidate) => candidate.id === row[field]);
  if (found) return String(found.name ?? MISSING);
  if (column === 'unit' && typeof row.unit === 'string') return row.unit;
  return MISSING;
}

/** Asks before the product form is left with unsaved changes; dropped while a write runs. */
function ProductLeaveGuard({ unsaved, busy }: { unsaved: boolean; busy: boolean }) {
  return <>{useLeaveGuard(unsaved, busy)}</>;
}

export function CatalogueScreen({ page }: ScreenProps) {
  const entity = page as CatalogueEntity;
  const { t } = useTranslation();
  const { call, can, fail, done } = useSession();
  const [filters, setFilters] = useState<ListFilters>(noFilters);
  const productQuery = useMemo(
    () => ({ search: filters.search, active: filters.status, category_id: filters.category_id, unit_id: filters.unit_id, offset: filters.offset }),
    [filters],
  );
  const { rows, loading, failure, references, reload } = useCatalogueData(entity, productQuery);
  const [record, setRecord] = useState<OpenRecord | null>(null);
  const [snapshot, setSnapshot] = useState('');
  // A fresh form for each opening, so it starts at its first field again.
  const [formKey, setFormKey] = useState(0);
  const [pending, setPending] = useState<Pending>(null);
  const [askDiscard, setAskDiscard] = useState(false);
  const [busy, setBusy] = useState(false);
  const header = useRef<HTMLElement>(null);

  const products = entity === 'products';
  const canManage = can(managePermission(entity));
  const listPage = isListPage(entity);
  const shownRows = useMemo(() => filterRows(entity, rows, filters), [entity, rows, filters]);
  const unsaved = products && record !== null && JSON.stringify(record) !== snapshot;

  const open = (row: CatalogueRow | null) => {
    const opened = openRecord(entity, row);
    setRecord(opened);
    setSnapshot(JSON.stringify(opened));
    setFormKey((key) => key + 1);
  };
  const create = canManage ? () => open(null) : undefined;

  /** Runs one write; on success shows the notice and reloads, a failure goes to `fail` unless handled. */
  const write = async (send: () => Promise<unknown>, after: () => void, onFailure?: (code: string) => boolean) => {
    setBusy(true);
    try {
      await send();
      after();
      done();
      reload();
    } catch (reason) {
      if (!onFailure?.(rejectionCode(reason))) fail(reason);
    } finally {
      setBusy(false);
    }
  };

  const save = () => {
    if (!record) return;
    let saved: CatalogueRow;
    try {
      saved = recordToSave(entity, record);
    } catch (reason) {
      fail(reason);
      return;
    }
    void write(() => call('catalog.save', { entity, record: saved }), () => setRecord(null));
  };

  const archive = (row: CatalogueRow) =>
    void write(
      () => call('catalog.delete', { entity, id: row.id }),
      () => setPending(null),
    );

  const deleteProduct = (row: CatalogueRow) =>
    void write(
      () => call('products.delete', { id: row.id, confirmed: true }),
      () => {
        setPending(null);
        if (record?.values.id === row.id) setRecord(null);
        // The row and its menu are gone: put the user at the top of the page.
        setTimeout(() => header.current?.querySelector('button')?.focus(), 0);
      },
      (code) => {
        if (code !== 'PRODUCT_HAS_HISTORY') return false;
        setPending({ kind: 'history', row });
        return true;
      },
    );

  const activate = (row: CatalogueRow) => void write(() => call('catalog.save', { entity, record: reactivated(entity, row) }), () => {});

  const cancelForm = () => {
    if (busy) return;
    if (unsaved) setAskDiscard(true);
    else setRecord(null);
  };

  const rowActions = (row: CatalogueRow) => {
    const builtInAdmin = entity === 'roles' && row.id === 'admin';
    const items: RowActionItem[] = [{ label: t('edit'), disabled: builtInAdmin, onClick: () => open(row) }];
    if (isActive(row)) items.push({ label: t('archive'), disabled: builtInAdmin, onClick: () => setPending({ kind: 'archive', row }) });
    // Products come back through the bulk change, which this screen does not offer yet.
    else if (!products) items.push({ label: t('uxfinal.activate'), onClick: () => activate(row) });
    if (products) items.push({ label: t('uxfinal.delete'), danger: true, onClick: () => setPending({ kind: 'delete', row }) });
    return <RowActionMenu name={rowName(row)} items={items} disabled={busy} />;
  };

  const form = record && (
    <CatalogueForm
      key={formKey}
      entity={entity}
      record={record}
      references={references}
      busy={busy}
      onChange={setRecord}
      onSubmit={save}
      onCancel={cancelForm}
    />
  );
  const listHidden = products && record !== null;

  return (
    <div className="catalogue-screen">
      {listPage && !listHidden && <ListHeader ref={header} entity={entity} onCreate={create} />}
      {form}
      {!listHidden && (
        <>
          <CatalogueFilters
            entity={entity}
            filters={filters}
            references={references}
            onCreate={listPage ? undefined : create}
            onChange={setFilters}
          />
          <DataTable
            rows={shownRows}
            columns={entityColumns[entity]}
            compactColumns={compactColumns[entity]}
            label={t(entity)}
            loading={loading}
            error={failure !== null ? t(errorKey(failure)) : undefined}
            onRetry={reload}
            serverPaging={products}
            listLayout={listPage}
            rowActions={canManage ? rowActions : undefined}
            emptyContent={
              listPage ? (
                <EmptyList
                  entity={entity}
                  filtered={hasFilter(filters)}
                  canChange={canManage || (products && can('products.import'))}
                  onReset={() => setFilters(noFilters)}
                  onCreate={create}
                />
              ) : undefined
            }
            renderCell={(row, column) => (column in referenceColumns ? referenceName(row, column, references) : undefined)}
          />
          {products && failure === null && (
            <ProductPager
              offset={filters.offset}
              pageSize={PRODUCT_PAGE_SIZE}
              shownRows={rows.length}
              loading={loading}
              onOffsetChange={(offset) => setFilters({ ...filters, offset })}
            />
          )}
        </>
      )}
      <PendingDialogs pending={pending} busy={busy} onPendingChange={setPending} onArchive={archive} onDelete={deleteProduct} />
      {products && record && <ProductLeaveGuard unsaved={unsaved} busy={busy} />}
      <DiscardChangesDialog
        open={askDiscard}
        onConfirm={() => {
          setAskDiscard(false);
          setRecord(null);
        }}
        onCancel={() => setAskDiscard(false)}
      />
    </div>
  );
}
