// What the catalogue screen knows about each entity: its columns, its form and
// which permission lets the user see or change it. Kept as data so the screen
// itself has no per-entity branches beyond products.
import { listPageEntities, type PageId } from '../../shell/navigation';
import type { DetailEntity } from '../documents/entityFields';
import { stockStateOf, type StockState } from '../documents/stockState';
import { masterEntities, type MasterEntity } from '../import/model';

export type CatalogueEntity = 'products' | 'categories' | 'units' | 'warehouses' | 'suppliers' | 'clients' | 'users' | 'roles';

export const catalogueEntities: CatalogueEntity[] = ['products', 'categories', 'units', 'warehouses', 'suppliers', 'clients', 'users', 'roles'];

export type CatalogueRow = Record<string, unknown>;

export const entityFormFields: Record<CatalogueEntity, string[]> = {
  products: [
    'sku',
    'barcode',
    'name',
    'description',
    'category_id',
    'unit_id',
    'purchase_price',
    'sale_price',
    'minimum_stock',
    'maximum_stock',
    'reorder_threshold',
    'default_warehouse_id',
    'notes',
    'active',
  ],
  warehouses: ['name', 'code', 'address', 'notes', 'active'],
  categories: ['name', 'notes', 'active'],
  units: ['name', 'code', 'notes', 'active'],
  suppliers: ['name', 'ice', 'phone', 'email', 'address', 'contact', 'notes', 'active'],
  clients: ['name', 'ice', 'phone', 'email', 'address', 'notes', 'active'],
  users: ['username', 'name', 'role_id', 'password', 'active'],
  roles: ['name', 'permissions', 'active'],
};

/** Money in centimes, edited with 2 decimals. */
export const moneyFields = ['purchase_price', 'sale_price'];
/** Quantities in thousandths, edited with 3 decimals. */
export const thresholdFields = ['minimum_stock', 'maximum_stock', 'reorder_threshold'];

export function scaleOf(field: string): number | null {
  if (moneyFields.includes(field)) return 2;
  if (thresholdFields.includes(field)) return 3;
  return null;
}

export const referenceFields: Record<string, CatalogueEntity> = {
  category_id: 'categories',
  unit_id: 'units',
  default_warehouse_id: 'warehouses',
  role_id: 'roles',
};

const requiredFields = ['name', 'sku', 'code', 'unit_id', 'username', 'role_id'];

export function isRequired(field: string, isNew: boolean): boolean {
  return requiredFields.includes(field) || (field === 'password' && isNew);
}

export const longTextFields = ['notes', 'description', 'address'];
export const leftToRightFields = ['sku', 'barcode', 'phone', 'email'];

/** List columns. `category`, `unit` and `role` show the referenced record's name. */
export const entityColumns: Record<CatalogueEntity, string[]> = {
  products: ['sku', 'name', 'category', 'unit', 'quantity', 'stock_state', 'purchase_price', 'sale_price', 'active'],
  users: ['username', 'name', 'role', 'active'],
  warehouses: ['code', 'name', 'address', 'active'],
  units: ['code', 'name', 'active'],
  suppliers: ['name', 'ice', 'phone', 'email', 'active'],
  clients: ['name', 'ice', 'phone', 'email', 'active'],
  categories: ['name', 'active'],
  roles: ['name', 'active'],
};

export const compactColumns: Partial<Record<CatalogueEntity, string[]>> = {
  products: ['sku', 'name', 'quantity', 'stock_state', 'active'],
};

type Thousandths = number | string | null | undefined;

/** A product row's stock state from its quantity and thresholds. */
export function productStockState(row: CatalogueRow): StockState {
  return stockStateOf(row as { quantity?: Thousandths; minimum_stock?: Thousandths; reorder_threshold?: Thousandths });
}

/** The stock states the products page can be narrowed to. */
export const stockStateChoices: StockState[] = ['ok', 'low', 'out'];

/** Columns that show the name of a referenced record, and the reference they read. */
export const referenceColumns: Record<string, { field: string; entity: CatalogueEntity }> = {
  category: { field: 'category_id', entity: 'categories' },
  unit: { field: 'unit_id', entity: 'units' },
  role: { field: 'role_id', entity: 'roles' },
};

const baseSearchKeys = ['name', 'sku', 'barcode', 'code', 'username'];

export function searchKeysOf(entity: CatalogueEntity): string[] {
  return entity === 'suppliers' || entity === 'clients' ? [...baseSearchKeys, 'ice', 'phone'] : baseSearchKeys;
}

/** The permission that lets the user read an entity's rows. */
export function viewPermission(entity: CatalogueEntity): string {
  if (entity === 'users') return 'users.manage';
  if (entity === 'roles') return 'roles.manage';
  return `${entity}.view`;
}

export const managePermission = (entity: CatalogueEntity) => `${entity}.manage`;

/** The permission that lets the user import into an entity, or null for entities without an import. */
export function importPermission(entity: CatalogueEntity): string | null {
  if (entity === 'products') return 'products.import';
  return masterEntities.includes(entity as MasterEntity) ? managePermission(entity) : null;
}

/** The entities whose rows open a detail panel. */
export const hasDetail = (entity: CatalogueEntity): entity is DetailEntity => entity === 'products' || entity === 'warehouses';

/** The reference lists an entity's form needs, each once. */
export function referencedEntities(entity: CatalogueEntity): CatalogueEntity[] {
  const wanted = entityFormFields[entity].filter((field) => field in referenceFields).map((field) => referenceFields[field]);
  return [...new Set(wanted)];
}

export function isListPage(entity: CatalogueEntity): boolean {
  return listPageEntities.includes(entity as PageId);
}

/** Pages whose form has a back button to the list. */
export const formBackKeys: Partial<Record<CatalogueEntity, string>> = {
  products: 'workflow.products.back',
  warehouses: 'workflow.warehouses.back',
  suppliers: 'workflow.suppliers.back',
  clients: 'workflow.clients.back',
};

/** The name a row's action menu is labelled with. */
export function rowName(row: CatalogueRow): string {
  return String(row.name ?? row.username ?? row.sku ?? '');
}

export const isActive = (row: CatalogueRow) => Number(row.active) === 1;
