// The role editor's permission names, its groups and the label of each box.

/** In the order of the dispatcher's permission table. */
export const permissionNames = [
  'products.import',
  'products.export',
  'reports.export',
  'stock.reverse',
  'products.view',
  'products.manage',
  'categories.view',
  'categories.manage',
  'units.view',
  'units.manage',
  'suppliers.view',
  'suppliers.manage',
  'clients.view',
  'clients.manage',
  'warehouses.view',
  'warehouses.manage',
  'stock.view',
  'stock.entry',
  'stock.exit',
  'stock.transfer',
  'stock.inventory',
  'stock.adjust',
  'reports.view',
  'users.manage',
  'roles.manage',
  'settings.manage',
  'backup.manage',
  'audit.view',
];

/** Group keys in display order. */
export const permissionGroups = ['catalogue', 'stockGroup', 'inventory', 'final.importExport', 'reports', 'administration'];

const catalogueAreas = ['products', 'categories', 'units', 'suppliers', 'clients', 'warehouses'];

const areaOf = (name: string) => name.slice(0, name.indexOf('.'));

/** The group of a permission; the first rule that matches wins. */
export function permissionGroupOf(name: string): string {
  if (name === 'products.import' || name === 'reports.export') return 'final.importExport';
  if (name === 'stock.inventory') return 'inventory';
  if (name.startsWith('stock.')) return 'stockGroup';
  if (name.startsWith('reports.')) return 'reports';
  if (catalogueAreas.includes(areaOf(name))) return 'catalogue';
  return 'administration';
}

const actionKeys: Record<string, string> = {
  view: 'polish.permissionView',
  manage: 'polish.permissionManage',
  adjust: 'adjustment',
};

/** The translation keys of a box's label: one key, or the area's and the action's. */
export function permissionLabelKeys(name: string): string[] {
  if (name === 'stock.inventory') return ['final.inventoryPermission'];
  const action = name.slice(name.indexOf('.') + 1);
  return [areaOf(name), actionKeys[action] ?? action];
}

/** A role's stored permissions text as the picker's selection; anything unreadable is none. */
export function parsePermissions(value: unknown): string[] {
  if (Array.isArray(value)) return value.filter((name): name is string => typeof name === 'string');
  if (typeof value !== 'string') return [];
  try {
    return parsePermissions(JSON.parse(value) as unknown);
  } catch {
    return [];
  }
}

/** Checking appends at the end; unchecking removes every occurrence. */
export function togglePermission(selection: string[], name: string, checked: boolean): string[] {
  return checked ? [...selection, name] : selection.filter((entry) => entry !== name);
}
