import type { ReactNode } from 'react';
import { AnalysisScreen } from '../screens/analysis/AnalysisScreen';
import { AuditScreen } from '../screens/audit/AuditScreen';
import { BackupScreen } from '../screens/backup/BackupScreen';
import { CatalogueScreen } from '../screens/catalog/CatalogueScreen';
import { catalogueEntities } from '../screens/catalog/entities';
import { SettingsScreen } from '../screens/preferences/SettingsScreen';
import { CompanyScreen } from '../screens/company/CompanyScreen';
import { DashboardScreen } from '../screens/dashboard/DashboardScreen';
import { StockDocumentsView } from '../screens/documents/StockDocumentsView';
import { InventoryScreen } from '../screens/inventory/InventoryScreen';
import { OperationPage } from '../screens/operations/OperationPage';
import { operationPages, type PageId } from './navigation';

export interface ScreenProps {
  page: PageId;
  /** The navigation parameters of the current page (`create`, `alert`, ...). */
  params: Record<string, unknown>;
  /** Changes page directly, without the leave guard (the dashboard's shortcuts). */
  navigate(page: PageId, params?: Record<string, unknown>): void;
  /** Ends the session in the page only (after a backup restore). */
  signOutLocally(): void;
}

export type ScreenRenderer = (props: ScreenProps) => ReactNode;

/**
 * The screen of each page. A page without an entry shows a placeholder with its
 * title until its screen is added here.
 */
export const screens: Partial<Record<PageId, ScreenRenderer>> = {
  ...Object.fromEntries(catalogueEntities.map((entity) => [entity, CatalogueScreen])),
  backup: ({ signOutLocally }) => <BackupScreen onRestored={signOutLocally} />,
  settings: SettingsScreen,
  audit: AuditScreen,
  dashboard: ({ navigate }) => <DashboardScreen navigate={navigate} />,
  company: () => <CompanyScreen />,
  ...Object.fromEntries(operationPages.map((kind) => [kind, OperationPage])),
  inventory: InventoryScreen,
  documents: () => <StockDocumentsView />,
  ...Object.fromEntries(
    (['stock', 'alerts', 'movements', 'reports'] as const).map((page) => [
      page,
      ({ params }: ScreenProps) => (
        <AnalysisScreen page={page} initialAlert={typeof params.alert === 'string' ? params.alert : undefined} />
      ),
    ]),
  ),
};

/** The key that makes a screen start afresh when it changes. */
export function screenKey(page: PageId, remount: number, params: Record<string, unknown>): string {
  if (page === 'stock' || page === 'alerts' || page === 'movements' || page === 'reports')
    return `${page}:${String(params.alert ?? '')}`;
  return `${page}:${remount}`;
}
