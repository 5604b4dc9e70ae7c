import {
  ArrowDownToLine,
  ArrowLeftRight,
  ArrowUpFromLine,
  BarChart3,
  Bell,
  Boxes,
  Building2,
  ClipboardCheck,
  ClipboardList,
  DatabaseBackup,
  FileText,
  FolderTree,
  History,
  LayoutDashboard,
  Package,
  Ruler,
  Settings,
  ShieldCheck,
  SlidersHorizontal,
  Truck,
  UserCog,
  Users,
  Warehouse,
  type LucideIcon,
} from 'lucide-react';

export type PageId =
  | 'dashboard'
  | 'products'
  | 'categories'
  | 'units'
  | 'warehouses'
  | 'suppliers'
  | 'clients'
  | 'stock'
  | 'entry'
  | 'exit'
  | 'transfer'
  | 'inventory'
  | 'adjustment'
  | 'movements'
  | 'alerts'
  | 'reports'
  | 'company'
  | 'users'
  | 'roles'
  | 'settings'
  | 'backup'
  | 'documents'
  | 'audit';

export interface NavigationPage {
  id: PageId;
  /** The permission that shows the page. */
  permission: string;
  /** Further permissions its loads need; without them every load would answer FORBIDDEN. */
  loadsNeed?: string[];
}

export interface NavigationGroup {
  key: string;
  icon: LucideIcon;
  pages: NavigationPage[];
}

const stockPage = (id: PageId): NavigationPage => ({ id, permission: 'stock.view' });
// These pages load everything through the report builder.
const stockReportPage = (id: PageId): NavigationPage => ({ ...stockPage(id), loadsNeed: ['reports.view'] });

export const navigationGroups: NavigationGroup[] = [
  { key: 'rework.general', icon: LayoutDashboard, pages: [{ id: 'dashboard', permission: 'stock.view' }] },
  {
    key: 'catalogue',
    icon: Package,
    pages: [
      { id: 'products', permission: 'products.view' },
      { id: 'categories', permission: 'categories.view' },
      { id: 'units', permission: 'units.view' },
      { id: 'warehouses', permission: 'warehouses.view' },
    ],
  },
  {
    key: 'thirdParties',
    icon: Users,
    pages: [
      { id: 'suppliers', permission: 'suppliers.view' },
      { id: 'clients', permission: 'clients.view' },
    ],
  },
  {
    key: 'stockGroup',
    icon: Boxes,
    pages: [
      stockReportPage('stock'),
      ...(['entry', 'exit', 'transfer', 'inventory', 'adjustment'] as PageId[]).map(stockPage),
      stockReportPage('movements'),
      stockReportPage('alerts'),
    ],
  },
  { key: 'rework.analysis', icon: BarChart3, pages: [{ id: 'reports', permission: 'reports.view' }] },
  {
    key: 'administration',
    icon: ShieldCheck,
    pages: [
      { id: 'company', permission: 'settings.manage' },
      { id: 'users', permission: 'users.manage' },
      { id: 'roles', permission: 'roles.manage' },
      { id: 'settings', permission: 'settings.manage' },
      { id: 'backup', permission: 'backup.manage' },
    ],
  },
];

export const menuPages: NavigationPage[] = [
  { id: 'documents', permission: 'stock.view' },
  { id: 'audit', permission: 'audit.view' },
];

export const landingOrder: NavigationPage[] = [...navigationGroups.flatMap((group) => group.pages), ...menuPages];

const pagesById = Object.fromEntries(landingOrder.map((page) => [page.id, page])) as Record<PageId, NavigationPage>;

/** A page is offered only to a user who holds every permission that it and its loads need. */
export function pageAllowed(page: NavigationPage | PageId, can: (permission: string) => boolean): boolean {
  const entry = typeof page === 'string' ? pagesById[page] : page;
  return can(entry.permission) && (entry.loadsNeed ?? []).every(can);
}

export const pageIcons: Record<PageId, LucideIcon> = {
  dashboard: LayoutDashboard,
  products: Package,
  categories: FolderTree,
  units: Ruler,
  warehouses: Warehouse,
  suppliers: Truck,
  clients: Users,
  stock: Boxes,
  entry: ArrowDownToLine,
  exit: ArrowUpFromLine,
  transfer: ArrowLeftRight,
  inventory: ClipboardCheck,
  adjustment: SlidersHorizontal,
  movements: History,
  alerts: Bell,
  reports: BarChart3,
  company: Building2,
  users: UserCog,
  roles: ShieldCheck,
  settings: Settings,
  backup: DatabaseBackup,
  documents: FileText,
  audit: ClipboardList,
};

export const listPageEntities: PageId[] = ['products', 'categories', 'units', 'warehouses', 'suppliers', 'clients'];
export const operationPages: PageId[] = ['entry', 'exit', 'transfer', 'adjustment'];
/** Clicking these again while on them starts the screen afresh. */
export const remountOnReselect: PageId[] = ['products', ...operationPages];

/** Pages whose screens draw their own header. */
export function drawsOwnHeader(page: PageId): boolean {
  return listPageEntities.includes(page) || operationPages.includes(page);
}

export function pageTitleKey(page: PageId): string {
  return page === 'company' ? 'rework.company' : page;
}

export function sidebarLabelKey(page: PageId): string {
  if (page === 'alerts') return 'navigation.alerts';
  return pageTitleKey(page);
}

const descriptionKeys: Partial<Record<PageId, string>> = {
  dashboard: 'uxfinal.dashboardSubtitle',
  entry: 'polish.subtitle.operations',
  exit: 'polish.subtitle.operations',
  transfer: 'polish.subtitle.operations',
  adjustment: 'polish.subtitle.operations',
  inventory: 'polish.subtitle.inventory',
  reports: 'polish.subtitle.reports',
  users: 'polish.subtitle.admin',
  roles: 'polish.subtitle.admin',
  settings: 'polish.subtitle.admin',
  company: 'polish.subtitle.admin',
  backup: 'polish.subtitle.admin',
  audit: 'polish.subtitle.admin',
  stock: 'polish.subtitle.stock',
  alerts: 'polish.subtitle.stock',
  movements: 'polish.subtitle.stock',
  documents: 'polish.subtitle.stock',
};

export function pageDescriptionKey(page: PageId): string {
  return descriptionKeys[page] ?? 'polish.subtitle.catalogue';
}

export function groupOf(page: PageId): NavigationGroup | undefined {
  return navigationGroups.find((group) => group.pages.some((entry) => entry.id === page));
}

export function firstPermittedPage(permissions: string[]): PageId | null {
  const can = (permission: string) => permissions.includes(permission);
  return landingOrder.find((page) => pageAllowed(page, can))?.id ?? null;
}
