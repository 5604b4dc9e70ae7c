import type { AnalysisPage } from './model';
import { isInventoryView, isMovementView } from './model';

export interface ColumnSet {
  columns: string[];
  /** The essential columns shown while the full set is switched off. */
  priority: string[];
  /** Title keys replacing the column's own translation. */
  titles: Record<string, string>;
}

const movementColumns: ColumnSet = {
  columns: ['date', 'created_at', 'sku', 'product', 'warehouse', 'kind', 'quantity', 'after_quantity', 'reference', 'operator', 'notes'],
  priority: ['date', 'product', 'warehouse', 'kind', 'quantity', 'reference'],
  titles: { created_at: 'analysis.timestamp' },
};

const inventoryColumns: ColumnSet = {
  columns: ['reference', 'date', 'status', 'warehouse', 'sku', 'name', 'expected', 'counted', 'difference', 'notes'],
  priority: ['reference', 'date', 'warehouse', 'name', 'expected', 'counted', 'difference'],
  titles: {},
};

const stockPageColumns: ColumnSet = {
  columns: ['name', 'sku', 'warehouse', 'unit', 'quantity', 'minimum_stock', 'reorder_threshold', 'valuation', 'alert'],
  priority: ['name', 'warehouse', 'quantity', 'valuation', 'alert'],
  titles: { name: 'crud.product', sku: 'crud.reference', alert: 'uxfinal.stockState' },
};

const reportColumns: ColumnSet = {
  columns: ['sku', 'name', 'category', 'warehouse', 'unit', 'quantity', 'purchase_price', 'minimum_stock', 'reorder_threshold', 'valuation', 'alert'],
  priority: ['sku', 'name', 'warehouse', 'quantity', 'valuation', 'alert'],
  titles: {},
};

export function columnSetFor(page: AnalysisPage, report: string): ColumnSet {
  if (isMovementView(report)) return movementColumns;
  if (isInventoryView(report)) return inventoryColumns;
  return page === 'stock' || page === 'alerts' ? stockPageColumns : reportColumns;
}
