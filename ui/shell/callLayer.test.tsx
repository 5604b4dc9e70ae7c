import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { chooseTransport, invokeCommand, NO_BRIDGE, setTransportForTests, testHostTransport, webKitTransport } from './bridge';
import { useNotifications, TOAST_LIFETIME_MS } from './notifications';
import { callOperation, setSessionToken } from './session';
import { fr } from '../i18n';
import { useFail } from './SessionContext';
import { fakeBridge, renderWithShell } from './testing';

afterEach(() => {
  setTransportForTests(null);
  setSessionToken(null);
});

describe('callOperation', () => {
  it.each([
    ['commercial.pdf', 'stock_document', { token: 'T', args: { id: 'd1' }, action: 'pdf' }],
    ['commercial.print.native', 'stock_document', { token: 'T', args: { id: 'd1' }, action: 'print' }],
    ['stock.list', 'stock_request', { token: 'T', operation: 'stock.list', args: { id: 'd1' } }],
  ])('sends %s as the command %s', async (operation, command, expected) => {
    const calls = fakeBridge({ [operation]: () => ({}), stock_document: () => ({}) });
    setSessionToken('T');
    await callOperation(operation, { id: 'd1' });
    expect(calls).toEqual([{ cmd: command, args: expected }]);
  });

  it('carries a null token after sign-out', async () => {
    const calls = fakeBridge({ 'auth.me': (args) => Promise.reject(args.token === null ? 'UNAUTHORIZED' : 'NO') });
    setSessionToken('T');
    setSessionToken(null);
    await expect(callOperation('auth.me')).rejects.toBe('UNAUTHORIZED');
    expect(calls[0].args).toEqual({ token: null, operation: 'auth.me', args: {} });
  });
});

describe('bridges', () => {
  it('WebKit: parses the JSON text of a reply and rejects with the bare code', async () => {
    const postMessage = vi.fn().mockResolvedValueOnce('{"initialized":true}').mockRejectedValueOnce(new Error('UNAUTHORIZED'));
    const transport = webKitTransport({ postMessage });
    await expect(transport('stock_request', { operation: 'app.info' })).resolves.toEqual({ initialized: true });
    await expect(transport('stock_request', { operation: 'auth.me' })).rejects.toBe('UNAUTHORIZED');
    expect(postMessage).toHaveBeenCalledWith({ cmd: 'stock_request', args: { operation: 'app.info' } });
  });

  it('test host: resolves "ok" and rejects "err"', async () => {
    const fetchImpl = vi
      .fn()
      .mockResolvedValueOnce(new Response('{"ok":{"ok":true}}'))
      .mockResolvedValueOnce(new Response('{"err":"INVALID_CREDENTIALS"}'));
    const transport = testHostTransport(fetchImpl as unknown as typeof fetch);
    await expect(transport('stock_request', {})).resolves.toEqual({ ok: true });
    await expect(transport('stock_request', {})).rejects.toBe('INVALID_CREDENTIALS');
    expect(fetchImpl.mock.calls[0][0]).toBe('/__test/invoke');
  });

  it('uses the test transport only when the harness asks for it', async () => {
    const plain = {} as Window;
    await expect(chooseTransport(plain)('stock_request', {})).rejects.toBe(NO_BRIDGE);
    const asked = { __DEPOTONE_TEST_TRANSPORT__: 'yes' } as unknown as Window;
    await expect(chooseTransport(asked)('stock_request', {})).rejects.toBe(NO_BRIDGE);
    const handler = { postMessage: vi.fn().mockResolvedValue('1') };
    const desktop = { webkit: { messageHandlers: { depotone: handler } }, __DEPOTONE_TEST_TRANSPORT__: true } as unknown as Window;
    await expect(chooseTransport(desktop)('x', {})).resolves.toBe(1);
  });

  it('without any bridge a command is refused', async () => {
    await expect(invokeCommand('stock_request', {})).rejects.toBe(NO_BRIDGE);
  });
});

function Raiser({ onSignOut }: { onSignOut(): void }) {
  const fail = useFail(onSignOut);
  const { info } = useNotifications();
  return (
    <>
      <button onClick={() => fail(new Error('INVALID_CREDENTIALS'))}>error</button>
      <button onClick={() => fail({ code: 'X' })}>object</button>
      <button onClick={() => fail('Password must contain at least 10 characters.')}>sentence</button>
      <button onClick={() => fail('UNAUTHORIZED')}>lapsed</button>
      <button onClick={() => info('note')}>info</button>
    </>
  );
}

describe('notices', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('shows an identical notice once, and again after the first has gone', () => {
    renderWithShell(<Raiser onSignOut={() => {}} />);
    fireEvent.click(screen.getByText('error'));
    fireEvent.click(screen.getByText('error'));
    expect(screen.getAllByRole('alert')).toHaveLength(1);
    act(() => vi.advanceTimersByTime(TOAST_LIFETIME_MS - 1));
    expect(screen.getAllByRole('alert')).toHaveLength(1);
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.click(screen.getByText('error'));
    expect(screen.getByRole('alert').textContent).toBe(fr['error.INVALID_CREDENTIALS']);
  });

  it('announces errors as alerts and other notices as status; the close button removes one at once', () => {
    renderWithShell(<Raiser onSignOut={() => {}} />);
    fireEvent.click(screen.getByText('info'));
    fireEvent.click(screen.getByText('object'));
    expect(screen.getByRole('status').textContent).toContain('note');
    expect(screen.getByRole('alert').textContent).toBe('Opération impossible. Réessayez.');
    fireEvent.click(screen.getAllByRole('button', { name: 'Fermer' })[0]);
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('shows the password rule sentence as the recovery.minimum text', () => {
    renderWithShell(<Raiser onSignOut={() => {}} />);
    fireEvent.click(screen.getByText('sentence'));
    expect(screen.getByRole('alert').textContent).toBe(fr['recovery.minimum']);
  });

  it('signs out on UNAUTHORIZED only', () => {
    const signOut = vi.fn();
    renderWithShell(<Raiser onSignOut={signOut} />);
    fireEvent.click(screen.getByText('error'));
    expect(signOut).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('lapsed'));
    expect(signOut).toHaveBeenCalledTimes(1);
  });

  // A print or a save still running when its user signs out answers later
  // (a print then ends with UNAUTHORIZED): that answer belongs to the ended
  // session and must neither show a notice nor end the session after it.
  it.each([
    ['signed out', null],
    ['signed in again', 'T2'],
  ])('says nothing of a call whose session has ended meanwhile (%s)', async (_, after) => {
    let answer: (reason: string) => void = () => {};
    fakeBridge({ stock_document: () => new Promise((_resolve, reject) => (answer = reject)) });
    const signOut = vi.fn();
    function Printer() {
      const fail = useFail(signOut);
      return <button onClick={() => void callOperation('commercial.print.native', {}).catch(fail)}>print</button>;
    }
    renderWithShell(<Printer />);
    setSessionToken('T1');
    fireEvent.click(screen.getByText('print'));
    setSessionToken(after);
    await act(async () => answer('UNAUTHORIZED'));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(signOut).not.toHaveBeenCalled();
  });

  it('outside the provider only warns', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    function Lonely() {
      const { error } = useNotifications();
      return <button onClick={() => error('x')}>go</button>;
    }
    render(<Lonely />);
    fireEvent.click(screen.getByText('go'));
    expect(warn).toHaveBeenCalledWith('[Korvel] NOTIFICATION_PROVIDER_MISSING');
  });
});
