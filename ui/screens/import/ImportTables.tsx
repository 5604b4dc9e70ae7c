// The preview and error tables of both panels.
import { useTranslation } from 'react-i18next';
import type { Row } from '../../shell/components/cells';
import { DataTable } from '../../shell/components/DataTable';
import { Badge, toneOf } from '../../shell/components/StatusBadge';
import type { ImportError, RowAction } from './model';

interface PreviewRow {
  row: number;
  action: RowAction;
  record: { sku?: string; code?: string; name?: string } | null;
  error: string | null;
}

/** A verdict's cells; a rejected row has no record, so its identifiers stay empty. */
function previewCells(row: PreviewRow, errorText: (row: number, code: string | null) => string): Row {
  return {
    id: row.row,
    row: row.row,
    sku: row.record?.sku ?? '',
    code: row.record?.code ?? '',
    name: row.record?.name ?? '',
    action: row.action,
    error: row.action === 'reject' ? errorText(row.row, row.error) : '',
  };
}

export interface ImportPreviewTableProps {
  rows: PreviewRow[];
  columns: string[];
  errorText(row: number, code: string | null): string;
}

export function ImportPreviewTable({ rows, columns, errorText }: ImportPreviewTableProps) {
  const { t } = useTranslation();
  return (
    <DataTable
      rows={rows.map((row) => previewCells(row, errorText))}
      columns={columns}
      label={t('preview')}
      renderCell={(row, column) => {
        if (column === 'action') return <Badge tone={toneOf(String(row.action))}>{t(`import_${String(row.action)}`)}</Badge>;
        return row[column] === '' ? '' : undefined;
      }}
    />
  );
}

export interface ImportErrorTableProps {
  errors: ImportError[];
  label: string;
  errorText(row: number, code: string | null): string;
}

export function ImportErrorTable({ errors, label, errorText }: ImportErrorTableProps) {
  return (
    <DataTable
      rows={errors.map((entry, index) => ({ id: `${entry.row}-${index}`, row: entry.row, error: errorText(entry.row, entry.error) }))}
      columns={['row', 'error']}
      label={label}
    />
  );
}
