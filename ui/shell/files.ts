import { getI18n } from 'react-i18next';
import { invokeCommand, rejectionCode } from './bridge';
import { todayDate } from './formats';
import type { CallOperation } from './session';

/** The last component of a path, split at either kind of slash. */
export function fileBaseName(path: string): string {
  const parts = path.split(/[/\\]/);
  return parts[parts.length - 1] ?? '';
}

export function datedFileName(stem: string, extension: string): string {
  const forbidden = /[<>:"/\\|?*\u0000-\u001f]/g;
  // A name made only of forbidden characters and blanks gets the product's name,
  // not a row of underscores.
  const meaningful = stem.replace(forbidden, '').trim() !== '';
  const cleaned = stem.replace(forbidden, '_').trim();
  return `${meaningful ? cleaned : 'Korvel_Depot_One'}_${todayDate()}.${extension}`;
}

function translate(key: string): string {
  return getI18n()?.t(key) ?? key;
}

/**
 * Calls an export operation with the chosen path; when the file exists, asks before
 * replacing it. Returns false when the user keeps the existing file.
 */
export async function writeToChosenPath(
  call: CallOperation,
  operation: string,
  args: Record<string, unknown>,
  path: string,
): Promise<boolean> {
  try {
    await call(operation, { ...args, path });
    return true;
  } catch (reason) {
    if (!rejectionCode(reason).includes('FILE_EXISTS')) throw reason;
  }
  const replace = await invokeCommand('plugin:dialog|message', {
    message: `${translate('final.overwrite')}\n${fileBaseName(path)}`,
    title: translate('final.overwriteTitle'),
    kind: 'warning',
    okLabel: translate('final.overwriteTitle'),
    cancelLabel: translate('common.cancel'),
  });
  if (replace !== true) return false;
  await call(operation, { ...args, path, replace_existing: true });
  return true;
}

/** Asks for a CSV path under the given default name, then writes there; false when cancelled or kept. */
export async function saveCsvFileAs(
  call: CallOperation,
  operation: string,
  args: Record<string, unknown>,
  defaultPath: string,
): Promise<boolean> {
  const path = await invokeCommand('plugin:dialog|save', {
    options: { defaultPath, filters: [{ name: 'CSV', extensions: ['csv'] }] },
  });
  if (typeof path !== 'string' || path === '') return false;
  return writeToChosenPath(call, operation, args, path);
}

/** As `saveCsvFileAs`, offering the suggested name with today's date. */
export function saveCsvFile(
  call: CallOperation,
  operation: string,
  args: Record<string, unknown>,
  suggestedName: string,
): Promise<boolean> {
  return saveCsvFileAs(call, operation, args, datedFileName(suggestedName.replace(/\.csv$/i, ''), 'csv'));
}
