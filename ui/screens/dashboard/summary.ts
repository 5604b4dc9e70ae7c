import type { Row } from '../../shell/components/cells';
import type { PageId } from '../../shell/navigation';

/** The reply of the `dashboard` operation. */
export interface DashboardSummary {
  valuationCentimes: string;
  products: number;
  outOfStock: number;
  alerts: number;
  monthly: { entryDocuments?: number; exitDocuments?: number; entries?: number; exits?: number };
  recent: Row[];
  warehouses: Row[];
  top: Row[];
  lowStock: Row[];
}

export type Navigate = (page: PageId, params?: Record<string, unknown>) => void;
