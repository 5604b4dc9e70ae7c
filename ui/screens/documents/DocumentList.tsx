import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { Row } from '../../shell/components/cells';
import { Button } from '../../shell/components/Button';
import { CutText } from '../../shell/components/CutText';
import { DataTable } from '../../shell/components/DataTable';
import { FormField } from '../../shell/components/FormField';
import { listColumns, nameColumns, PAGE_SIZE, transferHeadings, type DocumentKind } from './columns';
import { textOf } from './document';
import { shownReason } from './engineTexts';
import type { DocumentList as ListState } from './useDocumentList';
import { nameById, type NameTables } from './useNameLists';

export interface DocumentListProps {
  kind?: DocumentKind;
  list: ListState;
  names: NameTables;
  onOpen(row: Row): void;
  actions?: ReactNode;
}

export function DocumentList({ kind, list, names, onOpen, actions }: DocumentListProps) {
  const { t } = useTranslation();
  const columns = listColumns(kind);
  const headings = kind === 'transfer' ? Object.fromEntries(Object.entries(transferHeadings).map(([column, key]) => [column, t(key)])) : undefined;
  const lastPage = kind ? (list.page + 1) * PAGE_SIZE >= list.keptCount : list.rows.length < PAGE_SIZE;

  const renderCell = (row: Row, column: string): ReactNode | undefined => {
    if (!kind) return undefined;
    // Names and reasons are cut to their column like every other text.
    const named = nameColumns[column];
    if (named) {
      const name = nameById(names[named.list], row[named.key]);
      return name ? <CutText text={name} /> : '—';
    }
    if (column === 'reason') {
      const reason = shownReason(textOf(row.reason), textOf(row.kind), t);
      return reason ? <CutText text={reason} /> : '—';
    }
    return undefined;
  };

  return (
    <div className="documents-list">
      <div className="documents-toolbar">
        <FormField label={t('search')}>
          <input type="search" value={list.search} onChange={(event) => list.setSearch(event.target.value)} />
        </FormField>
        {actions}
      </div>
      <DataTable
        rows={list.rows}
        columns={columns}
        columnLabels={headings}
        label={t('documents')}
        emptyKey="polish.emptyDocuments"
        serverPaging
        loading={list.loading}
        error={list.failed ? t('common.errorOccurred') : undefined}
        onRetry={list.retry}
        renderCell={renderCell}
        rowActions={(row) => (
          <Button variant="ghost" aria-label={`${t('open')} ${String(row.reference ?? '')}`} onClick={() => onOpen(row)}>
            {t('open')}
          </Button>
        )}
      />
      <nav className="pagination" aria-label={t('polish.pagination')}>
        <Button variant="outline" disabled={list.page === 0} onClick={() => list.setPage(list.page - 1)}>
          {t('previous')}
        </Button>
        <span className="pagination-counter">{list.page + 1}</span>
        <Button variant="outline" disabled={list.loading || lastPage} onClick={() => list.setPage(list.page + 1)}>
          {t('next')}
        </Button>
      </nav>
    </div>
  );
}
