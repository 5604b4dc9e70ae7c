import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fr } from '../../i18n';
import { AppShell } from '../../shell/AppShell';
import { setTransportForTests } from '../../shell/bridge';
import { currentSessionToken, setSessionToken, type CallOperation } from '../../shell/session';
import { fakeBridge, renderWithShell } from '../../shell/testing';
import { PRINT_PREVIEW_EVENT, type PrintArgs, type PrintPreviewDetail } from './printDocument';
import { PrintPreviewDialog } from './PrintPreviewDialog';

const args: PrintArgs = {
  title: 'Stock',
  headers: ['SKU'],
  rows: [['A-1']],
  language: 'fr',
  details: [],
  orientation: 'portrait',
  show_logo: true,
  show_contacts: true,
  show_ice: true,
};

/** A call whose answers the test settles by hand. */
function pendingCall() {
  const settle: { resolve(value: unknown): void; reject(reason: unknown): void }[] = [];
  const call = vi.fn(() => new Promise((resolve, reject) => settle.push({ resolve, reject })));
  return { call: call as unknown as CallOperation & typeof call, settle };
}

function preview(html: string, call: CallOperation) {
  const detail: PrintPreviewDetail = { html, args, filename: 'Etat_Stock_2026-03-15.pdf', call };
  act(() => {
    window.dispatchEvent(new CustomEvent(PRINT_PREVIEW_EVENT, { detail }));
  });
}

function showWithOpener() {
  renderWithShell(
    <>
      <button>opener</button>
      <PrintPreviewDialog />
    </>,
  );
  const opener = screen.getByRole('button', { name: 'opener' });
  opener.focus();
  return opener;
}

const dialog = () => screen.getByRole('dialog', { name: fr['final.preview'] });
const button = (name: string) => within(dialog()).getByRole('button', { name });
const escape = () => fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });

afterEach(() => {
  setTransportForTests(null);
  setSessionToken(null);
});

describe('print preview dialog', () => {
  it('shows the page in a fully sandboxed frame, focuses its close button and gives the focus back on closing', () => {
    const opener = showWithOpener();
    expect(screen.queryByRole('dialog')).toBeNull();
    preview('<h1>Stock</h1><script>parent.alert(1)</script>', vi.fn());
    expect(dialog().getAttribute('aria-modal')).toBe('true');
    const frame = within(dialog()).getByTitle(fr['final.preview']);
    expect(frame.getAttribute('sandbox')).toBe('');
    expect(frame.getAttribute('srcdoc')).toBe('<h1>Stock</h1><script>parent.alert(1)</script>');
    expect(document.activeElement).toBe(button(fr['common.close']));

    fireEvent.click(button(fr['common.close']));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);

    preview('<h1>Stock</h1>', vi.fn());
    const event = escape();
    expect(event).toBe(false); // default prevented
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('a second preview replaces the page and clears the error line; focus still returns to the first opener', async () => {
    const opener = showWithOpener();
    fakeBridge({ 'plugin:dialog|save': () => '/tmp/etat.pdf' });
    preview('<p>first</p>', () => Promise.reject('PDF_ERROR'));
    fireEvent.click(button(fr['rework.pdf']));
    expect((await within(dialog()).findByRole('alert')).textContent).toBe(fr['rework.pdfError']);

    preview('<p>second</p>', vi.fn());
    expect(screen.getAllByRole('dialog')).toHaveLength(1);
    expect(within(dialog()).getByTitle(fr['final.preview']).getAttribute('srcdoc')).toBe('<p>second</p>');
    expect(within(dialog()).queryByRole('alert')).toBeNull();
    escape();
    expect(document.activeElement).toBe(opener);
  });

  it('keeps the focus inside: Tab from the last control goes to the first and back', () => {
    showWithOpener();
    preview('<p>page</p>', vi.fn());
    const close = button(fr['common.close']);
    const print = button(fr['rework.print']);
    print.focus();
    fireEvent.keyDown(print, { key: 'Tab' });
    expect(document.activeElement).toBe(close);
    fireEvent.keyDown(close, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(print);
  });

  // Keys pressed inside the page's frame never reach this page, and the frame runs no script to pass them on.
  it('keeps the focus out of the page: Tab skips the frame, a click in it leaves the focus on the dialog, and Escape still closes', async () => {
    const opener = showWithOpener();
    preview('<p>page</p>', vi.fn());
    const frame = within(dialog()).getByTitle(fr['final.preview']);
    const close = button(fr['common.close']);
    fireEvent.keyDown(close, { key: 'Tab' });
    expect(document.activeElement).toBe(button(fr['rework.pdf']));
    expect(frame.tabIndex).toBe(-1);

    // A click in the page gives the focus to the frame: the window loses it.
    frame.focus();
    fireEvent.blur(window);
    await waitFor(() => expect(document.activeElement).toBe(dialog()));
    fireEvent.keyDown(dialog(), { key: 'Tab' });
    expect(document.activeElement).toBe(close);
    frame.focus();
    fireEvent.focus(frame);
    await waitFor(() => expect(document.activeElement).toBe(dialog()));
    fireEvent.keyDown(dialog(), { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(button(fr['rework.print']));
    frame.focus();
    fireEvent.blur(window);
    await waitFor(() => expect(document.activeElement).toBe(dialog()));
    escape();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('while a PDF is written neither Escape nor the close button closes it; the notice follows', async () => {
    showWithOpener();
    const calls = fakeBridge({ 'plugin:dialog|save': () => '/tmp/etat.pdf' });
    const { call, settle } = pendingCall();
    preview('<p>page</p>', call);
    fireEvent.click(button(fr['rework.pdf']));
    await waitFor(() => expect(call).toHaveBeenCalledWith('commercial.pdf', { ...args, path: '/tmp/etat.pdf' }));
    expect(calls[0].args).toEqual({ options: { defaultPath: 'Etat_Stock_2026-03-15.pdf', filters: [{ name: 'PDF', extensions: ['pdf'] }] } });
    expect((button(fr['common.close']) as HTMLButtonElement).disabled).toBe(true);
    expect((button(fr['rework.print']) as HTMLButtonElement).disabled).toBe(true);
    escape();
    expect(screen.getByRole('dialog')).toBeTruthy();

    await act(async () => settle[0].resolve({ ok: true }));
    expect((await screen.findByRole('status')).textContent).toContain(fr['rework.pdfSaved']);
    escape();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('print sends the previewed arguments; a failure shows the generic line and the dialog stays', async () => {
    showWithOpener();
    const { call, settle } = pendingCall();
    preview('<p>page</p>', call);
    fireEvent.click(button(fr['rework.print']));
    expect(call).toHaveBeenCalledWith('commercial.print.native', args);
    await act(async () => settle[0].resolve({ ok: true }));
    expect((await screen.findByRole('status')).textContent).toContain(fr['rework.printOpened']);

    fireEvent.click(button(fr['rework.print']));
    await act(async () => settle[1].reject('PRINT_UNAVAILABLE'));
    expect(within(dialog()).getByRole('alert').textContent).toBe(fr['rework.pdfError']);
    expect((button(fr['common.close']) as HTMLButtonElement).disabled).toBe(false);
  });

  // Busy disables the buttons, and the browser takes the focus off the pressed one; it comes back once the work ends.
  it.each([
    ['rework.pdf', 'succeeds', (settle: { resolve(value: unknown): void }) => settle.resolve({ ok: true })],
    ['rework.pdf', 'fails', (settle: { reject(reason: unknown): void }) => settle.reject('PDF_ERROR')],
    ['rework.print', 'succeeds', (settle: { resolve(value: unknown): void }) => settle.resolve({ ok: true })],
    ['rework.print', 'fails', (settle: { reject(reason: unknown): void }) => settle.reject('PRINT_UNAVAILABLE')],
  ] as const)('gives the focus back to "%s" once it %s, so Tab and Escape act in the dialog', async (key, _outcome, end) => {
    const opener = showWithOpener();
    fakeBridge({ 'plugin:dialog|save': () => '/tmp/etat.pdf' });
    const { call, settle } = pendingCall();
    preview('<p>page</p>', call);
    const pressed = button(fr[key]);
    pressed.focus();
    fireEvent.click(pressed);
    await waitFor(() => expect(settle).toHaveLength(1));
    expect(dialog().contains(document.activeElement)).toBe(false);
    await act(async () => end(settle[0] as never));
    await waitFor(() => expect(document.activeElement).toBe(pressed));
    escape();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('beside the application frame: the next user never sees the previous page', async () => {
    fakeBridge({
      'app.info': () => ({ initialized: true, name: 'Korvel Depot One', productId: 'KORVEL_DEPOT_ONE', version: '1.0.0' }),
      'auth.login': () => ({ token: 'first-user', user: { id: 'u1', name: 'Amina', username: 'amina', role_id: 'r1', permissions: ['stock.view'] } }),
      'auth.logout': () => ({ ok: true }),
    });
    renderWithShell(
      <>
        <AppShell />
        <PrintPreviewDialog />
      </>,
    );
    const signIn = async () => {
      fireEvent.change(await screen.findByLabelText(new RegExp(fr.username)), { target: { value: 'amina' } });
      fireEvent.change(screen.getByLabelText(new RegExp(fr.password), { selector: 'input' }), { target: { value: 'x' } });
      fireEvent.click(screen.getByRole('button', { name: fr.signIn }));
      await screen.findByRole('main');
    };

    await signIn();
    preview('<p>first user</p>', vi.fn());
    fireEvent.click(screen.getByRole('button', { name: new RegExp(fr['rework.userMenu']) }));
    fireEvent.click(screen.getByRole('menuitem', { name: fr.logout }));
    await screen.findByRole('button', { name: fr.signIn });
    expect(screen.queryByRole('dialog')).toBeNull();

    // Its own call finding the session lapsed signs the whole page out.
    await signIn();
    preview('<p>first user</p>', () => Promise.reject('UNAUTHORIZED'));
    fireEvent.click(button(fr['rework.print']));
    await screen.findByRole('button', { name: fr.signIn });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(currentSessionToken()).toBeNull();
    expect(screen.getAllByRole('alert').map((alert) => alert.textContent)).toContain(fr['error.UNAUTHORIZED']);
  });
});
