import { useEffect, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { cellContent, headerKeyOf, type Row } from './cells';
import { columnKindOf, isNumericColumn, type ColumnKinds } from './columnKinds';
import { DataSurface } from './DataSurface';
import { Pagination } from './Pagination';
import { TableFrame } from './TableFrame';

export const CLIENT_PAGE_SIZE = 30;

export interface DataTableProps<R extends Row> {
  rows: R[];
  columns: string[];
  compactColumns?: string[];
  rowActions?: (row: R) => ReactNode;
  label: ReactNode;
  emptyKey?: string;
  loading?: boolean;
  error?: ReactNode;
  onRetry?: () => void;
  serverPaging?: boolean;
  listLayout?: boolean;
  emptyContent?: ReactNode;
  columnLabels?: Record<string, ReactNode>;
  /** The kind of the screen's own columns, which gives each its share of the width. */
  columnKinds?: ColumnKinds;
  /** The screen's own controls for the table, in its header. */
  headerActions?: ReactNode;
  selectionHeader?: ReactNode;
  selectionCell?: (row: R) => ReactNode;
  /** May override any cell; returning undefined keeps the standard rendering. */
  renderCell?: (row: R, column: string) => ReactNode | undefined;
}

function rowKey(row: Row, index: number): string {
  if (row.id !== null && row.id !== undefined) return String(row.id);
  return `${String(row.product_id ?? '')}|${String(row.warehouse_id ?? '')}|${index}`;
}

export function DataTable<R extends Row>({
  rows,
  columns,
  compactColumns,
  rowActions,
  label,
  emptyKey = 'polish.emptyCatalog',
  loading = false,
  error,
  onRetry,
  serverPaging = false,
  listLayout = false,
  emptyContent,
  columnLabels,
  columnKinds,
  headerActions,
  selectionHeader,
  selectionCell,
  renderCell,
}: DataTableProps<R>) {
  const { t, i18n } = useTranslation();
  const [compact, setCompact] = useState(false);
  const [page, setPage] = useState(0);
  const pageCount = serverPaging ? 1 : Math.max(1, Math.ceil(rows.length / CLIENT_PAGE_SIZE));
  // A shorter list (after a filter) must not leave the table on a page that no longer exists.
  useEffect(() => {
    if (page > pageCount - 1) setPage(pageCount - 1);
  }, [page, pageCount]);
  const shownPage = Math.min(page, pageCount - 1);
  const shownRows = serverPaging ? rows : rows.slice(shownPage * CLIENT_PAGE_SIZE, (shownPage + 1) * CLIENT_PAGE_SIZE);
  const shownColumns = compact && compactColumns ? compactColumns : columns;
  const unitShown = listLayout && shownColumns.includes('unit');
  const kindOf = (column: string) => columnKindOf(column, columnKinds);
  const classOf = (column: string) => `col-${kindOf(column)}${isNumericColumn(column) ? ' numeric' : ''}`;
  const hasSelection = Boolean(selectionCell);
  const columnCount = shownColumns.length + (hasSelection ? 1 : 0) + (rowActions ? 1 : 0);

  return (
    <DataSurface
      label={label}
      count={rows.length}
      loading={loading}
      error={error}
      onRetry={onRetry}
      listLayout={listLayout}
      compact={compact}
      onCompactChange={setCompact}
      actions={headerActions}
    >
      <TableFrame>
        <table className="data-table">
          <thead>
            <tr>
              {hasSelection && <th className="selection-column">{selectionHeader}</th>}
              {shownColumns.map((column) => (
                <th key={column} scope="col" className={classOf(column)}>
                  {columnLabels?.[column] ?? t(headerKeyOf(column))}
                </th>
              ))}
              {rowActions && (
                <th scope="col" className="actions-column">
                  {t('polish.actions')}
                </th>
              )}
            </tr>
          </thead>
          <tbody>
            {shownRows.length === 0 ? (
              <tr>
                <td colSpan={columnCount} className="empty-cell">
                  {emptyContent ?? t(emptyKey)}
                </td>
              </tr>
            ) : (
              shownRows.map((row, index) => (
                <tr key={rowKey(row, index)}>
                  {hasSelection && <td className="selection-column">{selectionCell?.(row)}</td>}
                  {shownColumns.map((column) => (
                    <td key={column} className={classOf(column)}>
                      {renderCell?.(row, column) ?? cellContent(row, column, { t, language: i18n.language, unitShown, kind: kindOf(column) })}
                    </td>
                  ))}
                  {rowActions && <td className="actions-column">{rowActions(row)}</td>}
                </tr>
              ))
            )}
          </tbody>
        </table>
      </TableFrame>
      {!serverPaging && pageCount > 1 && <Pagination page={shownPage} pageCount={pageCount} onPageChange={setPage} />}
    </DataSurface>
  );
}
