import './catalog.css';
import { useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorKey } from '../../i18n';
import { DataTable } from '../../shell/components/DataTable';
import { useLeaveGuard, useLeaveQuestion } from '../../shell/components/useLeaveGuard';
import type { ScreenProps } from '../../shell/screens';
import { rejectionCode } from '../../shell/session';
import { useSession } from '../../shell/SessionContext';
import { EntityDetail } from '../documents/EntityDetail';
import { BulkChanges, type BulkChange } from './BulkChanges';
import { CatalogueFilters } from './CatalogueFilters';
import { CatalogueForm } from './CatalogueForm';
import { CatalogueImport } from './CatalogueImport';
import {
  compactColumns,
  entityColumns,
  hasDetail,
  importPermission,
  isListPage,
  managePermission,
  type CatalogueEntity,
  type CatalogueRow,
} from './entities';
import { filterRows, hasFilter, noFilters, type ListFilters } from './filters';
import { EmptyList, ImportButton, ListHeader, ProductPager } from './ListParts';
import { PendingDialogs, type Pending } from './PendingDialogs';
import { ProductExportButton } from './ProductExportButton';
import { openRecord, reactivated, recordToSave, type OpenRecord } from './recordForm';
import { catalogueCell, RowActions, withCategoryName } from './RowParts';
import { PRODUCT_PAGE_SIZE, useCatalogueData } from './useCatalogueData';
import { useProductSelection } from './useProductSelection';

/** Asks before the product form is left with unsaved changes; dropped while a write runs. */
function ProductLeaveGuard({ unsaved, busy }: { unsaved: boolean; busy: boolean }) {
  return <>{useLeaveGuard(unsaved, busy)}</>;
}

export function CatalogueScreen({ page }: ScreenProps) {
  const entity = page as CatalogueEntity;
  const { t } = useTranslation();
  const { call, can, fail, done } = useSession();
  const [filters, setFilters] = useState<ListFilters>(noFilters);
  const products = entity === 'products';
  // With a stock-state filter every matching product is fetched and the page is cut here.
  const wholeSet = products && filters.stock_state !== '';
  const productQuery = useMemo(
    () => ({
      search: filters.search,
      active: filters.status,
      category_id: filters.category_id,
      unit_id: filters.unit_id,
      offset: wholeSet ? 0 : filters.offset,
      all: wholeSet,
    }),
    [filters.search, filters.status, filters.category_id, filters.unit_id, filters.offset, wholeSet],
  );
  const { rows, more, loading, failure, references, reload } = useCatalogueData(entity, productQuery);
  const [record, setRecord] = useState<OpenRecord | null>(null);
  const [snapshot, setSnapshot] = useState('');
  // A fresh form for each opening, so it starts at its first field again.
  const [formKey, setFormKey] = useState(0);
  const [detail, setDetail] = useState<CatalogueRow | null>(null);
  const [importOpen, setImportOpen] = useState(false);
  const [pending, setPending] = useState<Pending>(null);
  const [busy, setBusy] = useState(false);
  const header = useRef<HTMLElement>(null);
  const productImportClose = useRef<HTMLButtonElement>(null);

  const canManage = can(managePermission(entity));
  const importRight = importPermission(entity);
  const canImport = importRight !== null && can(importRight);
  const detailEntity = hasDetail(entity) ? entity : null;
  const listPage = isListPage(entity);
  const shownRows = useMemo(() => filterRows(entity, rows, filters), [entity, rows, filters]);
  const pageRows = wholeSet ? shownRows.slice(filters.offset, filters.offset + PRODUCT_PAGE_SIZE) : shownRows;
  const hasNextPage = wholeSet ? filters.offset + PRODUCT_PAGE_SIZE < shownRows.length : more;
  const selection = useProductSelection(pageRows);
  const selecting = products && canManage;
  const unsaved = products && record !== null && JSON.stringify(record) !== snapshot;

  const open = (row: CatalogueRow | null) => {
    const opened = openRecord(entity, row);
    setDetail(null);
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
        selection.remove(String(row.id));
        if (record?.values.id === row.id) setRecord(null);
        if (detail?.id === row.id) setDetail(null);
        // The row and its menu are gone: put the user at the top of the page.
        setTimeout(() => header.current?.querySelector('button')?.focus(), 0);
      },
      (code) => {
        if (code !== 'PRODUCT_HAS_HISTORY') return false;
        setPending({ kind: 'history', row });
        return true;
      },
    );

  const bulk = (ids: unknown[], change: BulkChange) => call('products.bulk', { ids, ...change, confirmed: true });

  // Products come back through the bulk change, which leaves the rest of the record alone.
  const activate = (row: CatalogueRow) =>
    void write(
      () => (products ? bulk([row.id], { field: 'active', value: 1 }) : call('catalog.save', { entity, record: reactivated(entity, row) })),
      () => {},
    );

  const applyBulk = (change: BulkChange, close: () => void) =>
    void write(
      () => bulk(selection.selected, change),
      () => {
        close();
        selection.clear();
      },
    );

  /** Products: pressing import again closes the panel, through its own close button. */
  const toggleImport = () => {
    if (!importOpen) setImportOpen(true);
    else if (products) productImportClose.current?.click();
  };

  // The panel's close button leaves with it: give the keyboard back to the button that opened it.
  const closeImport = () => {
    setImportOpen(false);
    setTimeout(() => header.current?.querySelector<HTMLButtonElement>('button[aria-expanded]')?.focus(), 0);
  };

  const [askToCancel, cancelQuestion] = useLeaveQuestion(unsaved, () => setRecord(null));
  const cancelForm = () => {
    if (!busy) askToCancel();
  };

  const rowActions = (row: CatalogueRow) => (
    <RowActions
      entity={entity}
      row={row}
      busy={busy}
      onOpen={detailEntity ? () => setDetail(row) : undefined}
      onChange={
        canManage
          ? {
              edit: () => open(row),
              archive: () => setPending({ kind: 'archive', row }),
              activate: () => activate(row),
              remove: () => setPending({ kind: 'delete', row }),
            }
          : undefined
      }
    />
  );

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
  const listHidden = (products && record !== null) || detail !== null;
  const importButton = canImport && <ImportButton disabled={importOpen && !products} expanded={importOpen} onImport={toggleImport} />;
  const exportButton = products && can('products.export') && <ProductExportButton ids={selection.selected} />;

  return (
    <div className="catalogue-screen">
      {listPage && !listHidden && (
        <ListHeader
          ref={header}
          entity={entity}
          onCreate={create}
          actions={
            <>
              {exportButton}
              {importButton}
            </>
          }
        />
      )}
      {importOpen && (
        // Kept while a record or a detail is shown, so the import in progress is not lost.
        <div hidden={listHidden}>
          <CatalogueImport ref={productImportClose} entity={entity} onDone={reload} onClose={closeImport} />
        </div>
      )}
      {detail && detailEntity && (
        <EntityDetail
          key={String(detail.id)}
          entity={detailEntity}
          id={String(detail.id)}
          record={withCategoryName(detail, references)}
          onClose={() => setDetail(null)}
          onEdit={canManage ? () => open(detail) : undefined}
        />
      )}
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
          {selecting && selection.selected.length > 0 && (
            <BulkChanges
              count={selection.selected.length}
              categories={references.categories ?? []}
              busy={busy}
              onClear={selection.clear}
              onApply={applyBulk}
            />
          )}
          <DataTable
            rows={pageRows}
            columns={entityColumns[entity]}
            compactColumns={compactColumns[entity]}
            columnLabels={{ stock_state: t('uxfinal.stockState') }}
            label={t(entity)}
            loading={loading}
            error={failure !== null ? t(errorKey(failure)) : undefined}
            onRetry={reload}
            serverPaging={products}
            listLayout={listPage}
            rowActions={canManage || detailEntity ? rowActions : undefined}
            selectionHeader={selecting ? selection.header : undefined}
            selectionCell={selecting ? selection.cell : undefined}
            emptyContent={
              listPage ? (
                <EmptyList
                  entity={entity}
                  filtered={hasFilter(filters)}
                  canChange={canManage || canImport}
                  onReset={() => setFilters(noFilters)}
                  onCreate={create}
                  onImport={canImport && !importOpen ? () => setImportOpen(true) : undefined}
                />
              ) : undefined
            }
            renderCell={(row, column) => catalogueCell(entity, row, column, references, setDetail)}
          />
          {products && failure === null && (
            <ProductPager
              offset={filters.offset}
              pageSize={PRODUCT_PAGE_SIZE}
              hasNext={hasNextPage}
              loading={loading}
              onOffsetChange={(offset) => setFilters({ ...filters, offset })}
            />
          )}
        </>
      )}
      <PendingDialogs pending={pending} busy={busy} onPendingChange={setPending} onArchive={archive} onDelete={deleteProduct} />
      {products && record && <ProductLeaveGuard unsaved={unsaved} busy={busy} />}
      {cancelQuestion}
    </div>
  );
}
