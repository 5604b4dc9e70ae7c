// Printing from the screens: a screen's table becomes print arguments, which are
// either previewed (the back end builds the page, the preview dialog shows it),
// saved as a PDF file at a path chosen in the save dialog, or printed through
// the system print dialog of the desktop shell.
import { invokeCommand } from '../../shell/bridge';
import { datedFileName, writeToChosenPath } from '../../shell/files';
import { columnKindOf } from '../../shell/components/columnKinds';
import { readStorage } from '../../shell/preferences';
import type { CallOperation } from '../../shell/session';
import { PRINT_ORIENTATION_KEY, printPartShown } from '../preferences/preferences';

export type PrintMode = 'preview' | 'pdf' | 'print';
export type PrintCell = string | number | null;
/**
 * What a printed column holds: codes (SKUs, barcodes, references) and dates stay on
 * one line whatever their letters, figures too at the end of the cell, and text
 * breaks between its words, a link or an address inside itself where it must.
 */
export type PrintColumnKind = 'text' | 'code' | 'date' | 'figure';

// A type alias (not an interface) so it passes as plain command arguments.
export type PrintArgs = {
  title: string;
  headers: string[];
  rows: PrintCell[][];
  language: 'fr' | 'ar';
  details: string[];
  orientation: 'landscape' | 'portrait';
  show_logo: boolean;
  show_contacts: boolean;
  show_ice: boolean;
  column_kinds?: PrintColumnKind[];
};

/** The window event that opens the preview dialog, and what it carries. */
export const PRINT_PREVIEW_EVENT = 'depotone.printPreview';

export interface PrintPreviewDetail {
  html: string;
  args: PrintArgs;
  filename: string;
  call: CallOperation;
  /** The control that asked for the preview, which takes the focus back when it closes. */
  opener?: HTMLElement | null;
}

/** Wide tables go landscape unless the user fixed an orientation. */
export function chooseOrientation(columnCount: number): 'landscape' | 'portrait' {
  const stored = readStorage(PRINT_ORIENTATION_KEY);
  if (stored === 'landscape') return 'landscape';
  return stored !== 'portrait' && columnCount > 8 ? 'landscape' : 'portrait';
}

// A stock document or inventory reference, such as ENT-2024-000123.
const DOCUMENT_REFERENCE = /(ENT|SOR|TRF|INV|AJU|ADJ)-[0-9]{4}-/i;

/** The suggested PDF name: cleaned, dated unless it already holds a document reference. */
export function pdfFileName(name: string): string {
  const stem = name
    .replace(/\.(html|pdf)$/i, '')
    .replace(/[<>:"/\\|?*\u0000-\u001f]/g, '_')
    .trim();
  const result = stem === '' ? 'Document_Korvel' : stem;
  return DOCUMENT_REFERENCE.test(result) ? `${result}.pdf` : datedFileName(result, 'pdf');
}

/** Asks where to save, then has the back end write the PDF there. False when the user cancelled. */
export async function savePdfFile(call: CallOperation, args: PrintArgs, suggestedName: string): Promise<boolean> {
  const path = await invokeCommand('plugin:dialog|save', {
    options: { defaultPath: suggestedName, filters: [{ name: 'PDF', extensions: ['pdf'] }] },
  });
  if (typeof path !== 'string' || path === '') return false;
  return writeToChosenPath(call, 'commercial.pdf', args, path);
}

/** The printed kind of each of a screen's columns, from the kinds its tables show them with. */
export function printColumnKinds(columns: string[]): PrintColumnKind[] {
  return columns.map((column) => {
    const kind = columnKindOf(column);
    if (kind === 'figure' || kind === 'date') return kind;
    return kind === 'code' || kind === 'reference' ? 'code' : 'text';
  });
}

export function buildPrintArgs(
  title: string,
  headers: string[],
  rows: PrintCell[][],
  language: string,
  details: string[],
  columnKinds?: PrintColumnKind[],
): PrintArgs {
  return {
    title,
    headers,
    rows,
    language: language === 'ar' ? 'ar' : 'fr',
    details,
    orientation: chooseOrientation(headers.length),
    show_logo: printPartShown('Logo'),
    show_contacts: printPartShown('Contacts'),
    show_ice: printPartShown('Ice'),
    ...(columnKinds ? { column_kinds: columnKinds } : {}),
  };
}

/**
 * Previews, saves as PDF or prints one table. Resolves true only when a PDF file
 * was written; a failed call rejects with its code for the screen to show.
 * `opener`, the control that asked, gets the focus back when the preview closes
 * (by then it may have lost the focus, being disabled while the page was built).
 * `columnKinds` says what each column holds; without it the back end judges by each
 * cell's text.
 */
export async function printDocument(
  call: CallOperation,
  title: string,
  headers: string[],
  rows: PrintCell[][],
  language: string,
  details: string[],
  fileName: string,
  mode: PrintMode = 'preview',
  opener: HTMLElement | null = null,
  columnKinds?: PrintColumnKind[],
): Promise<boolean> {
  const args = buildPrintArgs(title, headers, rows, language, details, columnKinds);
  const filename = pdfFileName(fileName);
  if (mode === 'pdf') return savePdfFile(call, args, filename);
  if (mode === 'print') {
    await call('commercial.print.native', args);
    return false;
  }
  const reply = await call<{ html: string }>('commercial.print', args);
  const detail: PrintPreviewDetail = { html: reply.html, args, filename, call, opener };
  window.dispatchEvent(new CustomEvent(PRINT_PREVIEW_EVENT, { detail }));
  return false;
}
