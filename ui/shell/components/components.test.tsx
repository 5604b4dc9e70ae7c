import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setTransportForTests } from '../bridge';
import { datedFileName, fileBaseName, saveCsvFile, writeToChosenPath } from '../files';
import { todayDate } from '../formats';
import { SessionContext, type NavigationGuard, type SessionContextValue } from '../SessionContext';
import { fr } from '../../i18n';
import { fakeBridge, renderWithShell } from '../testing';
import { ConfirmDialog } from './ConfirmDialog';
import { DataTable } from './DataTable';
import { FilterBar } from './FilterBar';
import { FormField } from './FormField';
import { menuPlacement, RowActionMenu } from './RowActionMenu';
import { useLeaveGuard, useLeaveQuestion } from './useLeaveGuard';

afterEach(() => setTransportForTests(null));

const plain = (text: string | null) => (text ?? '').replace(/[\u00a0\u202f]/g, ' ');

describe('FormField', () => {
  it('links the control to its help and error lines', () => {
    renderWithShell(
      <FormField label="Nom" required help="aide" error="faux">
        <input id="n" aria-describedby="own" />
      </FormField>,
    );
    // The required mark is shown but is no part of the control's name.
    const input = screen.getByLabelText('Nom');
    expect(screen.getByText('*')).toBeTruthy();
    expect(input.id).toBe('n');
    expect(input.getAttribute('aria-describedby')).toBe('own n-help n-error');
    expect(input.getAttribute('aria-invalid')).toBe('true');
    expect(screen.getByRole('alert').id).toBe('n-error');
  });

  it('gives a control without an id a generated one', () => {
    renderWithShell(
      <FormField label="Code">
        <input />
      </FormField>,
    );
    expect(screen.getByLabelText('Code').id).not.toBe('');
  });

  it('explains refused values in the page\'s words, instead of the web engine\'s bubble, until they are mended', () => {
    function Form() {
      const [values, setValues] = useState({ name: '', unit: '', email: 'contact' });
      const set = (key: keyof typeof values) => (event: { target: { value: string } }) => setValues({ ...values, [key]: event.target.value });
      return (
        <form>
          <FormField label="Nom" required>
            <input value={values.name} onChange={set('name')} />
          </FormField>
          <FormField label="Unité" required>
            <select value={values.unit} onChange={set('unit')}>
              <option value="">{fr.select}</option>
              <option value="piece">Pièce</option>
            </select>
          </FormField>
          <FormField label="Email">
            <input type="email" value={values.email} onChange={set('email')} />
          </FormField>
        </form>
      );
    }
    renderWithShell(<Form />);
    const fields = ['Nom', 'Unité', 'Email'].map((label) => screen.getByLabelText(label) as HTMLInputElement);
    // The messages are there before the form is sent; the error lines only once it is.
    const expected = [fr['common.errors.required'], fr['common.errors.required'], fr['error.MASTER_EMAIL']];
    expect(fields.map((field) => field.validationMessage)).toEqual(expected);
    expect(screen.queryAllByRole('alert')).toEqual([]);

    const form = document.querySelector('form')!;
    act(() => void form.reportValidity());
    expect(screen.getAllByRole('alert').map((line) => line.textContent)).toEqual(expected);
    expect(document.activeElement).toBe(fields[0]);

    fireEvent.change(fields[0], { target: { value: 'Thé' } });
    fireEvent.change(fields[1], { target: { value: 'piece' } });
    expect(screen.getAllByRole('alert').map((line) => line.textContent)).toEqual(expected.slice(2));
    expect(fields[0].getAttribute('aria-invalid')).toBeNull();
    const refused = new Event('invalid', { cancelable: true });
    fields[2].dispatchEvent(refused);
    expect(refused.defaultPrevented).toBe(true);
  });

  it('FilterBar labels text inputs and selects that carry an accessible label', () => {
    renderWithShell(
      <FilterBar>
        <input aria-label="Recherche" />
        <input type="checkbox" aria-label="Archivés" />
        <span>autre</span>
      </FilterBar>,
    );
    expect(screen.getByText('Recherche').tagName).toBe('LABEL');
    expect(screen.queryByText('Archivés')).toBeNull();
    expect(screen.getByLabelText('Archivés')).toBeTruthy();
  });
});

describe('ConfirmDialog', () => {
  function Harness({ loading = false, onCancel = () => {} }: { loading?: boolean; onCancel?: () => void }) {
    const [open, setOpen] = useState(false);
    return (
      <>
        <button onClick={() => setOpen(true)}>ouvrir</button>
        <ConfirmDialog
          open={open}
          title="Supprimer"
          message="Sûr ?"
          loading={loading}
          onConfirm={() => setOpen(false)}
          onCancel={() => {
            onCancel();
            setOpen(false);
          }}
        />
      </>
    );
  }

  it('focuses its first action, cycles Tab through its buttons and gives focus back on closing', () => {
    renderWithShell(<Harness />);
    const opener = screen.getByText('ouvrir');
    opener.focus();
    fireEvent.click(opener);
    const dialog = screen.getByRole('dialog');
    expect(document.activeElement?.textContent).toBe('Annuler');
    const focused = () => document.activeElement?.textContent || document.activeElement?.getAttribute('aria-label');
    fireEvent.keyDown(dialog, { key: 'Tab' });
    expect(focused()).toBe('Confirmer');
    fireEvent.keyDown(dialog, { key: 'Tab' });
    expect(focused()).toBe('Fermer');
    fireEvent.keyDown(dialog, { key: 'Tab' });
    expect(focused()).toBe('Annuler');
    fireEvent.keyDown(dialog, { key: 'Tab', shiftKey: true });
    expect(focused()).toBe('Fermer');
    fireEvent.keyDown(dialog, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('while loading ignores Escape and disables both buttons', () => {
    const onCancel = vi.fn();
    renderWithShell(<Harness loading onCancel={onCancel} />);
    fireEvent.click(screen.getByText('ouvrir'));
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    expect(onCancel).not.toHaveBeenCalled();
    const buttons = within(screen.getByRole('dialog')).getAllByRole('button');
    expect(buttons.every((button) => (button as HTMLButtonElement).disabled)).toBe(true);
    expect(screen.getByText('Chargement…')).toBeTruthy();
  });
});

describe('DataTable', () => {
  const rows = (count: number) => Array.from({ length: count }, (_, index) => ({ id: `r${index}`, name: `Article ${index}` }));

  it('shows 30 rows a page and a 1 / 2 counter for 31 rows', () => {
    renderWithShell(<DataTable label="Produits" rows={rows(31)} columns={['name']} />);
    expect(screen.getAllByRole('row')).toHaveLength(31);
    expect(screen.getByText('1 / 2')).toBeTruthy();
    expect((screen.getByRole('button', { name: fr.previous }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: fr.next }));
    expect(screen.getByText('2 / 2')).toBeTruthy();
    expect(screen.getAllByRole('row')).toHaveLength(2);
  });

  it('shows the empty message and no pagination without rows', () => {
    renderWithShell(<DataTable label="Produits" rows={[]} columns={['name']} />);
    expect(screen.getByText(fr['polish.emptyCatalog'])).toBeTruthy();
    expect(screen.queryByRole('navigation')).toBeNull();
  });

  it('applies the cell rules', () => {
    renderWithShell(
      <DataTable
        label="Stock"
        rows={[
          { id: 'a', sku: 'SKU-1', quantity: 1500, purchase_price: 999, unit: 'kg', valuation: null, active: 1, stock_state: 'reorder', note: null },
        ]}
        columns={['sku', 'quantity', 'purchase_price', 'valuation', 'active', 'stock_state', 'note']}
      />,
    );
    const cells = screen.getAllByRole('cell').map((cell) => plain(cell.textContent));
    expect(cells).toEqual(['SKU-1', '1,5 kg', '9,99 MAD', '14,99 MAD', 'Actif', fr['uxfinal.stock.low'], '—']);
    expect(screen.getByText('SKU-1').closest('bdi')?.getAttribute('dir')).toBe('ltr');
    // Amounts and quantities are isolated too, so "-1,5" never reads "1,5-" inside Arabic.
    expect(screen.getByText('1,5 kg').closest('bdi')?.getAttribute('dir')).toBe('ltr');
    expect(screen.getByText('9,99 MAD').closest('bdi')?.getAttribute('dir')).toBe('ltr');
  });

  it('counts results in the count line', () => {
    renderWithShell(<DataTable label="Produits" listLayout rows={rows(1)} columns={['name']} />);
    expect(screen.getByText(fr['crud.results_one'].replace('{{value}}', '1').replace('{{count}}', '1'))).toBeTruthy();
  });
});

describe('RowActionMenu', () => {
  const viewport = { width: 1000, height: 800 };
  it.each([
    ['below its button', { top: 100, bottom: 130, left: 500, right: 540 }, 3, false, { top: 134, left: 328 }],
    ['above its button near the bottom', { top: 700, bottom: 730, left: 500, right: 540 }, 3, false, { top: 574, left: 328 }],
    ['at its button start in right-to-left mode', { top: 100, bottom: 130, left: 500, right: 540 }, 3, true, { top: 134, left: 500 }],
    ['within the window edges', { top: 10, bottom: 790, left: 990, right: 1000 }, 30, true, { top: 8, left: 780 }],
    ['never left of 8 pixels', { top: 100, bottom: 130, left: 0, right: 40 }, 1, false, { top: 134, left: 8 }],
  ])('opens %s', (_label, button, items, rtl, expected) => {
    expect(menuPlacement(button, items, viewport, rtl)).toEqual(expected);
  });

  it('moves with the arrow keys, skips disabled items and returns focus after choosing', () => {
    const chosen: string[] = [];
    renderWithShell(
      <RowActionMenu
        name="Article"
        items={[
          { label: 'Modifier', onClick: () => chosen.push('edit') },
          { label: 'Archiver', onClick: () => chosen.push('archive'), disabled: true },
          { label: 'Supprimer', onClick: () => chosen.push('delete'), danger: true },
        ]}
      />,
    );
    const trigger = screen.getByRole('button', { name: `${fr['uxfinal.rowActions']} Article` });
    fireEvent.keyDown(trigger, { key: 'ArrowUp' });
    expect(document.activeElement?.textContent).toBe('Supprimer');
    fireEvent.keyDown(screen.getByRole('menu'), { key: 'ArrowDown' });
    expect(document.activeElement?.textContent).toBe('Modifier');
    fireEvent.keyDown(screen.getByRole('menu'), { key: 'End' });
    expect(document.activeElement?.textContent).toBe('Supprimer');
    fireEvent.keyDown(screen.getByRole('menu'), { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(trigger);
    fireEvent.click(trigger);
    fireEvent.click(screen.getByText('Supprimer'));
    expect(chosen).toEqual(['delete']);
    expect(document.activeElement).toBe(trigger);
  });

  it('is disabled when every item is', () => {
    renderWithShell(<RowActionMenu name="X" items={[{ label: 'A', onClick: () => {}, disabled: true }]} />);
    expect((screen.getByRole('button') as HTMLButtonElement).disabled).toBe(true);
  });
});

describe('file helpers', () => {
  it.each([
    ['Stock: dépôt <A>', 'csv', `Stock_ dépôt _A__${todayDate()}.csv`],
    [' <>:"/\\|?* ', 'csv', `Korvel_Depot_One_${todayDate()}.csv`],
    ['a\u0001b', 'pdf', `a_b_${todayDate()}.pdf`],
  ])('datedFileName(%j)', (stem, extension, expected) => {
    expect(datedFileName(stem, extension)).toBe(expected);
  });

  it('fileBaseName splits at either slash', () => {
    expect(fileBaseName('C:\\exports\\stock.csv')).toBe('stock.csv');
    expect(fileBaseName('/home/a/stock.csv')).toBe('stock.csv');
  });

  it.each([
    [true, true, 2],
    [false, false, 1],
  ])('asks before replacing an existing file (answer %s)', async (answer, result, writes) => {
    const calls = fakeBridge({ 'plugin:dialog|message': () => answer });
    const call = vi.fn().mockRejectedValueOnce('FILE_EXISTS').mockResolvedValue({ ok: true });
    await expect(writeToChosenPath(call, 'reports.export', { report: 'stock' }, '/tmp/stock.csv')).resolves.toBe(result);
    expect(call).toHaveBeenCalledTimes(writes);
    if (writes === 2) expect(call.mock.calls[1][1]).toEqual({ report: 'stock', path: '/tmp/stock.csv', replace_existing: true });
    expect(String(calls[0].args.message)).toContain('stock.csv');
  });

  it('passes other failures on', async () => {
    const call = vi.fn().mockRejectedValue('INVALID_PATH');
    await expect(writeToChosenPath(call, 'reports.export', {}, '/tmp/a.csv')).rejects.toBe('INVALID_PATH');
  });

  it('saveCsvFile proposes a dated name and stops when the dialog is cancelled', async () => {
    const calls = fakeBridge({ 'plugin:dialog|save': () => null });
    const call = vi.fn();
    await expect(saveCsvFile(call, 'reports.export', {}, 'Stock.CSV')).resolves.toBe(false);
    expect(call).not.toHaveBeenCalled();
    expect(calls[0].args).toEqual({
      options: { defaultPath: `Stock_${todayDate()}.csv`, filters: [{ name: 'CSV', extensions: ['csv'] }] },
    });
  });
});

describe('useLeaveGuard', () => {
  function Form({ unsaved, busy, onBack = () => {} }: { unsaved: boolean; busy: boolean; onBack?(): void }) {
    const dialog = useLeaveGuard(unsaved, busy);
    const [back, question] = useLeaveQuestion(unsaved, onBack);
    return (
      <>
        <input aria-label="quantité" />
        <button onClick={back}>retour</button>
        {dialog}
        {question}
      </>
    );
  }

  function setup(unsaved: boolean, busy = false, closingWindow?: boolean) {
    let guard: NavigationGuard | null = null;
    const session = {
      setNavigationGuard: (next: NavigationGuard | null) => {
        guard = next;
      },
    } as unknown as SessionContextValue;
    let setState: (state: { unsaved: boolean; busy: boolean }) => void = () => {};
    function Screen() {
      const [state, set] = useState({ unsaved, busy });
      setState = set;
      return <Form {...state} />;
    }
    const utils = renderWithShell(
      <SessionContext.Provider value={session}>
        <Screen />
      </SessionContext.Provider>,
    );
    const navigate = vi.fn();
    const leave = () => act(() => guard?.(navigate, closingWindow));
    leave();
    const rerender = (nextUnsaved: boolean, nextBusy: boolean) => act(() => setState({ unsaved: nextUnsaved, busy: nextBusy }));
    return { navigate, utils, guard: () => guard, leave, rerender };
  }

  it('lets a clean form go at once', () => {
    expect(setup(false).navigate).toHaveBeenCalledTimes(1);
  });

  it('drops navigation while busy', () => {
    const { navigate } = setup(true, true);
    expect(navigate).not.toHaveBeenCalled();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('asks first with unsaved changes; confirming navigates', () => {
    const { navigate } = setup(true);
    expect(navigate).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText(fr['workflow.discard']));
    expect(navigate).toHaveBeenCalledTimes(1);
  });

  it('removes its guard when the screen goes away', () => {
    const { utils, guard } = setup(false);
    utils.unmount();
    expect(guard()).toBeNull();
  });

  // The window's close is not dropped while a request runs: it may never settle.
  it.each([
    ['closes once the request has saved the form', false],
    ['asks once the request has failed, the changes still unsaved', true],
  ])('a window close while busy waits for the request, then %s', (_, unsavedAfter) => {
    const { navigate, rerender } = setup(true, true, true);
    expect(navigate).not.toHaveBeenCalled();
    expect(screen.queryByRole('dialog')).toBeNull();
    rerender(unsavedAfter, false);
    if (unsavedAfter) {
      expect(navigate).not.toHaveBeenCalled();
      fireEvent.click(screen.getByRole('button', { name: fr['workflow.discard'] }));
    }
    expect(navigate).toHaveBeenCalledTimes(1);
  });

  it('a second window close while still busy closes at once', () => {
    const { navigate, leave } = setup(true, true, true);
    expect(navigate).not.toHaveBeenCalled();
    leave();
    expect(navigate).toHaveBeenCalledTimes(1);
  });

  it('a window close held while busy is carried out when the form goes away', () => {
    const { navigate, utils } = setup(false, true, true);
    utils.unmount();
    expect(navigate).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['the frame', (leave: () => void) => leave()],
    ['the form’s own back button', () => fireEvent.click(screen.getByRole('button', { name: 'retour' }))],
  ])('staying after leaving through %s puts the user back in the field they were typing in', async (_, goBack) => {
    const { leave } = setup(true);
    fireEvent.click(screen.getByRole('button', { name: fr['workflow.continue'] }));
    const field = screen.getByLabelText('quantité');
    field.focus();
    const back = screen.getByRole('button', { name: 'retour' });
    back.focus();
    goBack(leave);
    fireEvent.click(screen.getByRole('button', { name: fr['workflow.continue'] }));
    expect(screen.queryByRole('dialog')).toBeNull();
    await waitFor(() => expect(document.activeElement).toBe(field));
  });
});
