import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setTransportForTests } from '../../shell/bridge';
import { callOperation } from '../../shell/session';
import { fakeBridge } from '../../shell/testing';
import {
  chooseOrientation,
  pdfFileName,
  PRINT_PREVIEW_EVENT,
  printColumnKinds,
  printDocument,
  type PrintPreviewDetail,
} from './printDocument';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2026-03-15T12:00:00Z'));
});

afterEach(() => {
  vi.useRealTimers();
  window.localStorage.clear();
  setTransportForTests(null);
});

describe('chooseOrientation', () => {
  it.each([
    [null, 8, 'portrait'],
    [null, 9, 'landscape'],
    ['auto', 9, 'landscape'],
    ['sideways', 12, 'landscape'],
    ['sideways', 3, 'portrait'],
    ['portrait', 20, 'portrait'],
    ['landscape', 2, 'landscape'],
  ])('stored %s with %i columns gives %s', (stored, columns, expected) => {
    if (stored !== null) window.localStorage.setItem('depotone.printOrientation', stored);
    expect(chooseOrientation(columns)).toBe(expected);
  });
});

describe('pdfFileName', () => {
  it.each([
    ['Entree_ENT-2024-000123.pdf', 'Entree_ENT-2024-000123.pdf'],
    ['transfert trf-2026-000004', 'transfert trf-2026-000004.pdf'],
    ['Etat_Stock.pdf', 'Etat_Stock_2026-03-15.pdf'],
    ['Rapport.HTML', 'Rapport_2026-03-15.pdf'],
    ['', 'Document_Korvel_2026-03-15.pdf'],
    ['  .pdf', 'Document_Korvel_2026-03-15.pdf'],
    ['Rapport 03/2026: Casa', 'Rapport 03_2026_ Casa_2026-03-15.pdf'],
    ['a\u0007b?', 'a_b__2026-03-15.pdf'],
    // Only one trailing ending goes; a reference needs its four digits.
    ['x.pdf.pdf', 'x.pdf_2026-03-15.pdf'],
    ['ENT-24-1', 'ENT-24-1_2026-03-15.pdf'],
  ])('%j becomes %j', (name, expected) => {
    expect(pdfFileName(name)).toBe(expected);
  });
});

describe('printColumnKinds', () => {
  it('keeps codes, references and dates whole, figures at the end, and everything else as text', () => {
    expect(
      printColumnKinds(['sku', 'barcode', 'reference', 'date', 'created_at', 'quantity', 'unit_cost', 'valuation', 'product_id', 'name', 'notes', 'kind', 'operator']),
    ).toEqual(['code', 'code', 'code', 'date', 'date', 'figure', 'figure', 'figure', 'text', 'text', 'text', 'text', 'text']);
  });
});

describe('printDocument', () => {
  const print = (mode?: 'preview' | 'pdf' | 'print') =>
    printDocument(callOperation, 'Stock', ['SKU', 'Produit'], [['A-1', 'Thé'], ['B-2', null]], 'ar', ['Dépôt: Casa'], 'Etat_Stock.pdf', mode);

  it('sends the table with the language, an explicit orientation and the stored print choices', async () => {
    window.localStorage.setItem('depotone.printLogo', 'False');
    window.localStorage.setItem('depotone.printContacts', 'false');
    const calls = fakeBridge({ 'commercial.print': () => ({ html: '<p>page</p>' }) });
    await print();
    expect(calls[0].args.args).toEqual({
      title: 'Stock',
      headers: ['SKU', 'Produit'],
      rows: [['A-1', 'Thé'], ['B-2', null]],
      language: 'ar',
      details: ['Dépôt: Casa'],
      orientation: 'portrait',
      show_logo: true,
      show_contacts: false,
      show_ice: true,
    });
  });

  it('sends what each column holds when the screen says it', async () => {
    const calls = fakeBridge({ 'commercial.print': () => ({ html: '<p>page</p>' }) });
    await printDocument(callOperation, 'Stock', ['SKU', 'Produit'], [['A-1', '100 vis inox']], 'fr', [], 'Etat_Stock.pdf', 'preview', null, [
      'code',
      'text',
    ]);
    expect(calls[0].args.args).toMatchObject({ headers: ['SKU', 'Produit'], column_kinds: ['code', 'text'] });
  });

  it('preview: opens the preview with the page, the arguments and the suggested name; nothing written', async () => {
    fakeBridge({ 'commercial.print': () => ({ html: '<p>page</p>' }) });
    const seen: PrintPreviewDetail[] = [];
    const listener = (event: Event) => seen.push((event as CustomEvent<PrintPreviewDetail>).detail);
    window.addEventListener(PRINT_PREVIEW_EVENT, listener);
    try {
      await expect(print()).resolves.toBe(false);
    } finally {
      window.removeEventListener(PRINT_PREVIEW_EVENT, listener);
    }
    expect(seen).toHaveLength(1);
    expect(seen[0]).toMatchObject({ html: '<p>page</p>', filename: 'Etat_Stock_2026-03-15.pdf', call: callOperation });
    expect(seen[0].args.title).toBe('Stock');
  });

  it('print: hands the arguments to the document command', async () => {
    const calls = fakeBridge({ stock_document: () => ({ ok: true }) });
    await expect(print('print')).resolves.toBe(false);
    expect(calls).toEqual([{ cmd: 'stock_document', args: expect.objectContaining({ action: 'print' }) }]);
    expect((calls[0].args.args as { title: string }).title).toBe('Stock');
  });

  it('pdf: saves at the chosen path, asks before replacing, and a cancelled dialog writes nothing', async () => {
    const answers = ['/home/amina/etat.pdf', true];
    let attempts = 0;
    const calls = fakeBridge({
      'plugin:dialog|save': () => answers.shift(),
      'plugin:dialog|message': () => answers.shift(),
      stock_document: () => (++attempts === 1 ? Promise.reject('FILE_EXISTS') : { ok: true }),
    });
    await expect(print('pdf')).resolves.toBe(true);
    expect(calls.map((call) => call.cmd)).toEqual(['plugin:dialog|save', 'stock_document', 'plugin:dialog|message', 'stock_document']);
    expect(calls[0].args).toEqual({
      options: { defaultPath: 'Etat_Stock_2026-03-15.pdf', filters: [{ name: 'PDF', extensions: ['pdf'] }] },
    });
    expect(calls[1].args).toMatchObject({ action: 'pdf', args: { path: '/home/amina/etat.pdf', title: 'Stock' } });
    expect(calls[3].args).toMatchObject({ action: 'pdf', args: { path: '/home/amina/etat.pdf', replace_existing: true } });

    answers.push(null as unknown as string);
    calls.length = 0;
    await expect(print('pdf')).resolves.toBe(false);
    expect(calls.map((call) => call.cmd)).toEqual(['plugin:dialog|save']);
  });

  it.each([
    ['preview', 'commercial.print'],
    ['pdf', 'stock_document'],
    ['print', 'stock_document'],
  ] as const)('%s: a refused call rejects with its code', async (mode, refused) => {
    fakeBridge({ 'plugin:dialog|save': () => '/tmp/x.pdf', [refused]: () => Promise.reject('PRINT_LIMIT') });
    await expect(print(mode)).rejects.toBe('PRINT_LIMIT');
  });
});
