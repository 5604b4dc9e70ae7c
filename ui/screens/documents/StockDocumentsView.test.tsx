import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { fr, labelSeparator, type Language } from '../../i18n';
import { fakeBridge, makeTestI18n, renderWithShell, type RecordedCall } from '../../shell/testing';
import { TestSession } from '../../shell/testSession';
import type { DocumentKind } from './columns';
import { StockDocumentsView } from './StockDocumentsView';

type Answers = Parameters<typeof fakeBridge>[0];

const argumentsOf = (calls: RecordedCall[], operation: string) =>
  calls.filter((call) => call.args.operation === operation).map((call) => call.args.args as Record<string, unknown>);

const VIEW = ['stock.view', 'stock.reverse', 'suppliers.view', 'warehouses.view'];

function show(answers: Answers, kind?: DocumentKind, permissions = VIEW, language: Language = 'fr') {
  const calls = fakeBridge({ 'catalog.list': () => [], ...answers });
  renderWithShell(
    <TestSession permissions={permissions}>
      <StockDocumentsView kind={kind} />
    </TestSession>,
    makeTestI18n(language),
  );
  return calls;
}

const entry = {
  id: 'd1',
  reference: 'ENT-2026-000001',
  kind: 'entry',
  date: '2026-12-01',
  warehouse: 'Casa',
  warehouse_id: 'w1',
  supplier_id: 's1',
  reason: 'receipt',
  status: 'validated',
};

const detail = (status: string, related: { id: string; reference: string }[] = []) => ({
  header: { ...entry, status, supplier: 'Sahara Thé', operator: 'Amina', external_reference: 'BL-77', notes: '' },
  lines: [{ id: 'm1', sku: 'TH-1', name: 'Thé vert', warehouse: 'Casa', unit: 'kg', quantity: 5000, before_quantity: 0, after_quantity: 5000, unit_cost: 1250 }],
  company: [],
  related,
});

describe('documents view', { timeout: 30_000 }, () => {
  it('opens a document read-only and gives the focus back to its row on closing', async () => {
    const calls = show({ 'commercial.documents': () => [entry], 'commercial.document': () => detail('cancelled', [{ id: 'd2', reference: 'AJU-2026-000001' }]) });
    const openButton = await screen.findByRole('button', { name: `${fr.open} ENT-2026-000001` });
    expect(argumentsOf(calls, 'commercial.documents')).toEqual([{ search: '', offset: 0, limit: 50 }]);
    openButton.focus();
    fireEvent.click(openButton);
    const card = await screen.findByRole('article', { name: 'ENT-2026-000001' });
    // Cancelled: the title and the note beside the back button say so; the card is read-only like any other.
    expect(within(card).getByText(fr['documentCard.cancelledReadOnly'])).toBeTruthy();
    expect(within(card).queryByText(fr['polish.readOnly'])).toBeNull();
    expect(card.querySelector('.document-title')!.textContent).toContain(fr.cancelled);
    const facts = [...card.querySelectorAll('.document-facts')].map((line) => line.textContent);
    expect(facts).toEqual([
      `${fr.date} : 1 déc. 2026 · ${fr.warehouse_id} : Casa · ${fr.supplier_id} : Sahara Thé · ${fr.reason} : ${fr.receipt} · ${fr.external_reference} : BL-77`,
      `${fr.operator} : Amina`,
    ]);
    expect(within(card).getByText(fr['polish.documentLines'])).toBeTruthy();
    expect(within(card).getByRole('button', { name: `${fr.documents} AJU-2026-000001` })).toBeTruthy();
    // Cancelled already: no second reversal is offered; printing needs reports.export.
    expect(within(card).queryByRole('button', { name: fr.reverse })).toBeNull();
    expect(within(card).queryByRole('button', { name: fr['rework.preview'] })).toBeNull();
    await waitFor(() => expect(document.activeElement).toBe(within(card).getAllByRole('button')[0]));
    fireEvent.click(within(card).getAllByRole('button', { name: fr['workflow.list.back'] })[0]);
    expect(screen.queryByRole('article')).toBeNull();
    await waitFor(() => expect(document.activeElement).toBe(openButton));
  });

  it('gathers one kind from every batch and pages through what it kept', async () => {
    // 230 documents of which the 60 oldest-listed are entries.
    const all = Array.from({ length: 230 }, (_, index) => ({ ...entry, id: `d${index}`, reference: `DOC-${index}`, kind: index >= 170 ? 'entry' : 'exit' }));
    const calls = show(
      {
        'commercial.documents': ({ args }) => {
          const { offset, limit } = args as { offset: number; limit: number };
          return all.slice(offset, offset + limit);
        },
        'catalog.list': ({ args }) => ((args as { entity: string }).entity === 'suppliers' ? [{ id: 's1', name: 'Sahara Thé' }] : []),
      },
      'entry',
    );
    expect(await screen.findByRole('button', { name: `${fr.open} DOC-170` })).toBeTruthy();
    expect(argumentsOf(calls, 'commercial.documents').map((args) => args.offset)).toEqual([0, 100, 200]);
    expect(argumentsOf(calls, 'catalog.list').map((args) => args.entity)).toEqual(['warehouses', 'suppliers']);
    expect(screen.getAllByText('Sahara Thé').length).toBeGreaterThan(0);
    expect(screen.getAllByText(fr.receipt).length).toBeGreaterThan(0);
    const next = screen.getByRole('button', { name: fr.next });
    fireEvent.click(next);
    await waitFor(() => expect(argumentsOf(calls, 'commercial.documents')).toHaveLength(6));
    await waitFor(() => expect(next.hasAttribute('disabled')).toBe(true));
    expect(screen.getAllByRole('button', { name: new RegExp(`^${fr.open} `) })).toHaveLength(10);
  });

  it('loads once, 250 ms after the last letter typed', async () => {
    const calls = show({ 'commercial.documents': () => [] });
    const search = screen.getByLabelText(fr.search);
    for (const text of ['t', 'th', 'thé']) fireEvent.change(search, { target: { value: text } });
    await screen.findByText(fr['polish.emptyDocuments']);
    await new Promise((resolve) => setTimeout(resolve, 400));
    expect(argumentsOf(calls, 'commercial.documents')).toEqual([{ search: 'thé', offset: 0, limit: 50 }]);
  });

  it('reverses after review, keeping the form when the stock refuses', async () => {
    let refusals = 1;
    let reversed = false;
    const calls = show({
      'commercial.documents': () => [entry],
      'commercial.document': () => (reversed ? detail('cancelled', [{ id: 'd2', reference: 'AJU-2026-000001' }]) : detail('validated')),
      'commercial.reverse': () => {
        if (refusals-- > 0) return Promise.reject('NEGATIVE_STOCK');
        reversed = true;
        return { id: 'd2', reference: 'AJU-2026-000001' };
      },
    });
    fireEvent.click(await screen.findByRole('button', { name: `${fr.open} ENT-2026-000001` }));
    expect(await screen.findByText(fr['polish.readOnly'])).toBeTruthy();
    fireEvent.click(await screen.findByRole('button', { name: fr.reverse }));
    const review = screen.getByRole('button', { name: fr.reviewReverse });
    fireEvent.change(screen.getByLabelText(fr.reason), { target: { value: '   ' } });
    expect(review.hasAttribute('disabled')).toBe(true);
    fireEvent.change(screen.getByLabelText(fr.reason), { target: { value: 'Erreur de saisie' } });
    fireEvent.click(review);
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByText(fr.reverseConfirm)).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: fr['common.confirm'] }));
    expect(await screen.findByText(fr['error.NEGATIVE_STOCK'])).toBeTruthy();
    expect(screen.getByRole('dialog')).toBeTruthy();
    expect((screen.getByLabelText(fr.reason) as HTMLInputElement).value).toBe('Erreur de saisie');
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: fr['common.confirm'] }));
    expect(await screen.findByRole('button', { name: `${fr.documents} AJU-2026-000001` })).toBeTruthy();
    expect(screen.getByText(fr.saved)).toBeTruthy();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.queryByLabelText(fr.reason)).toBeNull();
    expect(argumentsOf(calls, 'commercial.reverse')[1]).toEqual({
      id: 'd1',
      reason: 'Erreur de saisie',
      date: expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/),
      confirmed: true,
    });
    await waitFor(() => expect(argumentsOf(calls, 'commercial.documents')).toHaveLength(2));
  });
});

// An inventory's validation and a reversal are documents the engine writes
// itself, with an English reason or note that is stored as it stands; the same
// words typed by a user on another document are the user's.
describe('documents the engine wrote', { timeout: 30_000 }, () => {
  const header = { date: '2026-12-01', warehouse: 'Casa', warehouse_id: 'w1', operator: 'Amina', external_reference: '', status: 'validated' };
  const opened = (fields: Record<string, string>, related: { id: string; reference: string }[] = []) => ({
    header: { ...header, kind: 'adjustment', reason: 'Erreur de saisie', notes: '', ...fields } as Record<string, string>,
    lines: [],
    company: [],
    related,
  });
  const inventory = opened({ id: 'd3', reference: 'INV-2026-000001', kind: 'inventory', reason: 'Physical count' });
  const reversal = opened({ id: 'd2', reference: 'AJU-2026-000001', notes: 'Reversal: ENT-2026-000001' }, [{ id: 'd1', reference: 'ENT-2026-000001' }]);
  const typedReason = opened({ id: 'd4', reference: 'AJU-2026-000002', reason: 'Physical count' });
  const typedNote = opened({ id: 'd5', reference: 'AJU-2026-000003', notes: 'Reversal: ENT-2026-000001' });
  type T = ReturnType<typeof makeTestI18n>['t'];
  const translatedCount = (t: T) => t('documentReason.physicalCount');
  const translatedNote = (t: T) => t('documentNote.reversal', { reference: 'ENT-2026-000001' });

  it.each([
    ['fr', 'an inventory', 'reason', inventory, translatedCount],
    ['ar', 'an inventory', 'reason', inventory, translatedCount],
    ['fr', 'a reversal', 'notes', reversal, translatedNote],
    ['ar', 'a reversal', 'notes', reversal, translatedNote],
    ['fr', 'an adjustment whose reason was typed "Physical count"', 'reason', typedReason, () => 'Physical count'],
    ['ar', 'an adjustment whose reason was typed "Physical count"', 'reason', typedReason, () => 'Physical count'],
    ['fr', 'an adjustment whose note was typed "Reversal: …"', 'notes', typedNote, () => 'Reversal: ENT-2026-000001'],
    ['ar', 'an adjustment whose note was typed "Reversal: …"', 'notes', typedNote, () => 'Reversal: ENT-2026-000001'],
  ] as const)('in %s, %s shows its %s on the card and on paper as the program means it', async (language, _name, field, document, shown) => {
    const { t } = makeTestI18n(language);
    const shownText = shown(t);
    const calls = show(
      {
        'commercial.documents': () => [{ ...document.header }],
        'commercial.document': () => document,
        stock_document: () => ({ ok: true }),
      },
      undefined,
      [...VIEW, 'reports.export'],
      language,
    );
    fireEvent.click(await screen.findByRole('button', { name: `${t('open')} ${document.header.reference}` }));
    const card = await screen.findByRole('article', { name: document.header.reference });
    const facts = [...card.querySelectorAll('.document-facts')].map((line) => line.textContent);
    expect(facts).toEqual(expect.arrayContaining([expect.stringContaining(`${t(field)}${labelSeparator(language)}${shownText}`)]));
    if (shownText !== document.header[field]) expect(card.textContent).not.toContain(document.header[field]);
    fireEvent.click(within(card).getByRole('button', { name: t('rework.print') }));
    await waitFor(() => expect(calls.some((call) => call.cmd === 'stock_document')).toBe(true));
    const printed = calls.find((call) => call.cmd === 'stock_document')!.args.args as { details: string[] };
    expect(printed.details).toContain(`${t(field)}: ${shownText}`);
  });

  it('shows the reasons typed on adjustments as typed in the list, a key of the tables included', async () => {
    show({ 'commercial.documents': () => [{ ...typedReason.header }, { ...typedReason.header, id: 'd6', reference: 'AJU-2026-000004', reason: 'manual' }] }, 'adjustment');
    const table = await screen.findByRole('table');
    expect(await within(table).findByText('Physical count')).toBeTruthy();
    expect(within(table).getByText('manual')).toBeTruthy();
    expect(within(table).queryByText(fr['documentReason.physicalCount'])).toBeNull();
  });
});
