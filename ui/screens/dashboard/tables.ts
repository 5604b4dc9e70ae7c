import type { ColumnKinds } from '../../shell/components/columnKinds';
import type { PageId } from '../../shell/navigation';
import type { DashboardSummary } from './summary';

export interface DashboardTable {
  rowsOf(summary: DashboardSummary): DashboardSummary['recent'];
  columns: string[];
  /** The kinds of the columns that are not standard ones. */
  columnKinds?: ColumnKinds;
  labelKey: string;
  emptyKey?: string;
  /** The page that lists every row, reached by a link under the table. */
  link?: { labelKey: string; page: PageId };
}

export const mainTables: DashboardTable[] = [
  {
    rowsOf: (summary) => summary.lowStock,
    columns: ['sku', 'name', 'warehouse', 'quantity', 'alert'],
    labelKey: 'alerts',
    emptyKey: 'polish.emptyAlerts',
    link: { labelKey: 'alerts', page: 'alerts' },
  },
  {
    rowsOf: (summary) => summary.recent,
    columns: ['date', 'product', 'warehouse', 'kind', 'quantity', 'reference'],
    labelKey: 'recent',
    emptyKey: 'polish.emptyMovements',
    link: { labelKey: 'movements', page: 'movements' },
  },
];

export const analysisTables: DashboardTable[] = [
  { rowsOf: (summary) => summary.warehouses, columns: ['name', 'products'], columnKinds: { products: 'figure' }, labelKey: 'byWarehouse' },
  { rowsOf: (summary) => summary.top, columns: ['name', 'quantity'], labelKey: 'top' },
];
