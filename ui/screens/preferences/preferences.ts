// This computer's interface choices beyond language and theme: the warehouse
// proposed in stock forms and how printed documents look. Values are texts in
// local storage; an absent or unknown value means the default.
import { PREFERENCES_EVENT, readStorage, storeTheme, writeStorage } from '../../shell/preferences';

export const DEFAULT_WAREHOUSE_KEY = 'depotone.defaultWarehouse';
export const PRINT_ORIENTATION_KEY = 'depotone.printOrientation';

export const printOrientations = ['auto', 'portrait', 'landscape'] as const;
export type PrintOrientation = (typeof printOrientations)[number];

export const printParts = ['Logo', 'Contacts', 'Ice'] as const;
export type PrintPart = (typeof printParts)[number];

export const settingsTabs = ['general', 'stock', 'documents', 'application', 'security'] as const;
export type SettingsTab = (typeof settingsTabs)[number];

export const printPartKey = (part: PrintPart) => `depotone.print${part}`;

/** The stored default warehouse id, or the empty text when none is stored. */
export function preferredWarehouseId(): string {
  return readStorage(DEFAULT_WAREHOUSE_KEY) ?? '';
}

export function storePreferredWarehouseId(id: string): void {
  writeStorage(DEFAULT_WAREHOUSE_KEY, id);
}

export function storedPrintOrientation(): PrintOrientation {
  const stored = readStorage(PRINT_ORIENTATION_KEY);
  return printOrientations.find((orientation) => orientation === stored) ?? 'auto';
}

export function storePrintOrientation(orientation: PrintOrientation): void {
  writeStorage(PRINT_ORIENTATION_KEY, orientation);
}

/** Shown unless the stored text is exactly "false". */
export function printPartShown(part: PrintPart): boolean {
  return readStorage(printPartKey(part)) !== 'false';
}

export function storePrintPartShown(part: PrintPart, shown: boolean): void {
  writeStorage(printPartKey(part), shown ? 'true' : 'false');
}

/** Stores the theme and tells the frame, which reads it again. */
export function storeThemeAndNotify(dark: boolean): void {
  storeTheme(dark);
  window.dispatchEvent(new Event(PREFERENCES_EVENT));
}
