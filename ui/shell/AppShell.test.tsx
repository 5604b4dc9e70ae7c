import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { useEffect, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { AppShell, CLOSE_REQUEST_EVENT, passwordLengthOk } from './AppShell';
import { setTransportForTests } from './bridge';
import { useLeaveGuard } from './components/useLeaveGuard';
import { screens } from './screens';
import { fr } from '../i18n';
import { currentSessionToken, setSessionToken, type CallOperation } from './session';
import { useSession } from './SessionContext';
import { chooseRowAction } from '../screens/catalog/catalogueTestSupport';
import { fakeBridge, heldAnswer, makeTestI18n, renderWithShell, shownNotices, signInThroughForm, signOutThroughMenu, type RecordedCall } from './testing';

const user = (permissions: string[]) => ({ id: 'u1', name: 'Amina', username: 'amina', role_id: 'r1', permissions });

function info(initialized: boolean) {
  return { initialized, name: 'Korvel Depot One', productId: 'KORVEL_DEPOT_ONE', version: '1.0.0' };
}

async function signIn(permissions: string[]) {
  const calls = fakeBridge({
    'app.info': () => info(true),
    'auth.login': () => ({ token: 'secret-token', user: user(permissions) }),
    'auth.logout': () => ({ ok: true }),
    window_close: () => true,
  });
  renderWithShell(<AppShell />);
  fireEvent.change(await screen.findByLabelText(new RegExp(fr.username)), { target: { value: 'amina' } });
  fireEvent.change(screen.getByLabelText(new RegExp(fr.password), { selector: 'input' }), { target: { value: 'x' } });
  fireEvent.click(screen.getByRole('button', { name: fr.signIn }));
  await screen.findByRole('main');
  return calls;
}

beforeEach(() => {
  localStorage.clear();
  document.documentElement.className = '';
});
afterEach(() => setTransportForTests(null));

describe('password length on the first-run form', () => {
  it.each([
    ['123456789', false],
    ['1234567890', true],
    ['  123456789  ', false],
    ['أبجده', true],
    ['أبجد1', false],
    ['a'.repeat(1024), true],
    ['a'.repeat(1025), false],
  ])('%j is accepted: %s', (password, expected) => {
    expect(passwordLengthOk(password)).toBe(expected);
  });
});

describe('AppShell', () => {
  it('shows the desktop-only notice when app.info cannot be reached, and retries', async () => {
    let answer: () => unknown = () => Promise.reject('NATIVE_UNAVAILABLE');
    fakeBridge({ 'app.info': () => answer() });
    renderWithShell(<AppShell />);
    expect((await screen.findByRole('alert')).textContent).toBe('Lancez l’application de bureau pour accéder aux données locales.');
    answer = () => info(true);
    fireEvent.click(screen.getByRole('button', { name: fr['ux.retry'] }));
    expect(await screen.findByRole('heading', { name: fr['rework.welcome'] })).toBeTruthy();
  });

  it('first run: checks the password in bytes, creates the administrator, then signs in', async () => {
    let initialized = false;
    const calls = fakeBridge({
      'app.info': () => info(initialized),
      'auth.setup': () => {
        initialized = true;
        return { ok: true };
      },
      'auth.login': () => ({ token: 't', user: user(['products.view', 'stock.view']) }),
    });
    renderWithShell(<AppShell />);
    fireEvent.change(await screen.findByLabelText(new RegExp(`^${fr.name}`)), { target: { value: 'Amina' } });
    fireEvent.change(screen.getByLabelText(new RegExp(fr.username)), { target: { value: 'admin' } });
    const password = screen.getByLabelText(new RegExp(fr.password), { selector: 'input' });
    expect(password.hasAttribute('minlength')).toBe(false);
    fireEvent.change(password, { target: { value: 'أبجد1' } });
    fireEvent.click(screen.getByRole('button', { name: fr.setup }));
    expect((await screen.findByRole('alert')).textContent).toBe(fr['recovery.minimum']);
    expect(calls.some((call) => call.args.operation === 'auth.setup')).toBe(false);

    fireEvent.change(password, { target: { value: 'أبجده' } });
    fireEvent.click(screen.getByRole('button', { name: fr.setup }));
    expect(await screen.findByRole('heading', { name: 'Tableau de bord' })).toBeTruthy();
    // The dashboard's own load is not part of the sign-in sequence.
    const signIn = calls.map((call) => call.args.operation).filter((operation) => operation !== 'dashboard');
    expect(signIn).toEqual(['app.info', 'auth.setup', 'app.info', 'auth.login', 'app.info']);
    expect(calls[1].args.args).toEqual({ username: 'admin', name: 'Amina', password: 'أبجده' });
  });

  it('after a refused first run asks app.info again and leaves the first-run form', async () => {
    fakeBridge({
      'app.info': (() => {
        let count = 0;
        return () => info(count++ > 0);
      })(),
      'auth.setup': () => Promise.reject('ALREADY_INITIALIZED'),
    });
    renderWithShell(<AppShell />);
    fireEvent.change(await screen.findByLabelText(new RegExp(`^${fr.name}`)), { target: { value: 'A' } });
    fireEvent.change(screen.getByLabelText(new RegExp(fr.username)), { target: { value: 'admin' } });
    fireEvent.change(screen.getByLabelText(new RegExp(fr.password), { selector: 'input' }), { target: { value: '0123456789' } });
    fireEvent.click(screen.getByRole('button', { name: fr.setup }));
    expect(await screen.findByRole('heading', { name: fr['rework.welcome'] })).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toBe('Opération impossible. Réessayez.');
  });

  it('a refused sign-in shows the translated error once and keeps the form', async () => {
    fakeBridge({ 'app.info': () => info(true), 'auth.login': () => Promise.reject('INVALID_CREDENTIALS') });
    renderWithShell(<AppShell />);
    fireEvent.change(await screen.findByLabelText(new RegExp(fr.username)), { target: { value: 'amina' } });
    const password = screen.getByLabelText(new RegExp(fr.password), { selector: 'input' });
    expect(password.hasAttribute('minlength')).toBe(false);
    fireEvent.change(password, { target: { value: 'short' } });
    fireEvent.click(screen.getByRole('button', { name: fr.signIn }));
    await waitFor(() => expect(screen.getAllByRole('alert')).toHaveLength(1));
    expect(screen.getByRole('alert').textContent).toBe(fr['error.INVALID_CREDENTIALS']);
    expect(screen.getByRole('button', { name: fr.signIn })).toBeTruthy();
  });

  it.each([
    [['audit.view'], 'Journal d’audit', false],
    [['products.view', 'audit.view'], 'Produits', true],
  ])('a user holding %j lands on %s', async (permissions, title, sidebarGroups) => {
    await signIn(permissions);
    expect(await screen.findByRole('heading', { name: title, level: 1 })).toBeTruthy();
    expect(screen.queryAllByRole('group').length > 0).toBe(sidebarGroups);
  });

  it.each([
    [['stock.view'], ['dashboard', 'entry', 'exit', 'transfer', 'inventory', 'adjustment']],
    [['stock.view', 'reports.view'], ['dashboard', 'stock', 'entry', 'exit', 'transfer', 'inventory', 'adjustment', 'movements', 'navigation.alerts', 'reports']],
  ])('the sidebar offers to %j only the pages whose loads it may make', async (permissions, labelKeys) => {
    await signIn(permissions);
    const sidebar = screen.getByRole('navigation', { name: fr['polish.menu'] });
    const offered = [...sidebar.querySelectorAll('.sidebar-link')].map((link) => link.textContent);
    expect(offered).toEqual(labelKeys.map((key) => fr[key]));
  });

  it('a user without any page sees the no-access message', async () => {
    await signIn(['catalog.export']);
    expect(screen.getByRole('alert').textContent).toBe('Aucun module autorisé. Contactez votre administrateur.');
  });

  it('signs out through the account menu and keeps no token anywhere', async () => {
    const calls = await signIn(['stock.view']);
    expect(JSON.stringify({ ...localStorage })).not.toContain('secret-token');
    expect(document.cookie).not.toContain('secret-token');
    const menuButton = screen.getByRole('button', { name: new RegExp(fr['rework.userMenu']) });
    fireEvent.click(menuButton);
    fireEvent.keyDown(screen.getByRole('menuitem', { name: fr.logout }), { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(menuButton);
    fireEvent.click(menuButton);
    fireEvent.click(screen.getByRole('menuitem', { name: fr.logout }));
    expect(await screen.findByRole('button', { name: fr.signIn })).toBeTruthy();
    const logout = calls.find((call) => call.args.operation === 'auth.logout');
    expect(logout?.args.token).toBe('secret-token');
  });

  it('the language switch sets the direction and is stored', async () => {
    fakeBridge({ 'app.info': () => info(true) });
    const i18n = makeTestI18n('fr');
    renderWithShell(<AppShell />, i18n);
    await screen.findByRole('heading', { name: fr['rework.welcome'] });
    expect(document.documentElement.dir).toBe('ltr');
    fireEvent.click(screen.getByRole('button', { name: 'العربية' }));
    await waitFor(() => expect(document.documentElement.dir).toBe('rtl'));
    expect(document.documentElement.lang).toBe('ar');
    expect(localStorage.getItem('depotone.language')).toBe('ar');
    expect(screen.getByRole('button', { name: 'FR' })).toBeTruthy();
  });

  it('the theme follows the stored preference and the preferences event', async () => {
    fakeBridge({ 'app.info': () => info(true) });
    renderWithShell(<AppShell />);
    await screen.findByRole('heading', { name: fr['rework.welcome'] });
    fireEvent.click(screen.getByRole('button', { name: fr.theme }));
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    expect(localStorage.getItem('depotone.theme')).toBe('dark');
    localStorage.setItem('depotone.theme', 'light');
    fireEvent(window, new Event('depotone.preferences'));
    await waitFor(() => expect(document.documentElement.classList.contains('dark')).toBe(false));
  });
});

describe('navigation', () => {
  // A product list with an edit form: typing marks it unsaved; it remembers how often it started.
  let starts = 0;
  function ProductsScreen() {
    const [unsaved, setUnsaved] = useState(false);
    const [started] = useState(() => ++starts);
    const dialog = useLeaveGuard(unsaved, false);
    return (
      <>
        <p>start {started}</p>
        <input aria-label="sku" onChange={() => setUnsaved(true)} />
        {dialog}
      </>
    );
  }

  beforeEach(() => {
    starts = 0;
    screens.products = () => <ProductsScreen />;
  });
  afterEach(() => {
    delete screens.products;
  });

  const sidebarLink = (name: string) => screen.getAllByRole('button', { name }).find((button) => button.classList.contains('sidebar-link'))!;

  it('clicking the current products page with an unsaved form asks first, then starts afresh', async () => {
    await signIn(['products.view', 'units.view']);
    expect(screen.getByText('start 1')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('sku'), { target: { value: 'A-1' } });
    fireEvent.click(sidebarLink(fr.products));
    expect(screen.getByRole('dialog')).toBeTruthy();
    expect(screen.getByText('start 1')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: fr['workflow.discard'] }));
    expect(await screen.findByText('start 2')).toBeTruthy();
  });

  it('keeping the form leaves the page as it was', async () => {
    await signIn(['products.view', 'units.view']);
    fireEvent.change(screen.getByLabelText('sku'), { target: { value: 'A-1' } });
    fireEvent.click(sidebarLink(fr.units));
    fireEvent.click(screen.getByRole('button', { name: fr['workflow.continue'] }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByText('start 1')).toBeTruthy();
    expect(sidebarLink(fr.products).getAttribute('aria-current')).toBe('page');
  });

  it('closing the window asks first with an unsaved form, and closes it once the user discards', async () => {
    const calls = await signIn(['products.view', 'units.view']);
    const closeWindow = () => {
      const request = new Event(CLOSE_REQUEST_EVENT, { cancelable: true });
      act(() => void window.dispatchEvent(request));
      return request.defaultPrevented;
    };
    const closes = () => calls.filter((call) => call.cmd === 'window_close').length;

    expect(closeWindow()).toBe(true);
    await waitFor(() => expect(closes()).toBe(1));
    fireEvent.change(screen.getByLabelText('sku'), { target: { value: 'A-1' } });
    expect(closeWindow()).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: fr['workflow.continue'] }));
    expect(closeWindow()).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: fr['workflow.discard'] }));
    await waitFor(() => expect(closes()).toBe(2));
  });

  it('closing the window before sign-in is left to the window', async () => {
    fakeBridge({ 'app.info': () => info(true) });
    renderWithShell(<AppShell />);
    await screen.findByRole('heading', { name: fr['rework.welcome'] });
    const request = new Event(CLOSE_REQUEST_EVENT, { cancelable: true });
    window.dispatchEvent(request);
    expect(request.defaultPrevented).toBe(false);
  });

  it('an open overlay closes when the window grows wider than 900 pixels', async () => {
    await signIn(['stock.view']);
    const nav = () => screen.getByRole('navigation', { name: fr['polish.menu'] });
    act(() => {
      window.innerWidth = 800;
      window.dispatchEvent(new Event('resize'));
    });
    fireEvent.click(screen.getByRole('button', { name: fr['polish.menu'] }));
    expect(nav().classList.contains('overlay-open')).toBe(true);
    expect(document.activeElement).toBe(screen.getByRole('button', { name: fr['polish.closeMenu'] }));
    act(() => {
      window.innerWidth = 1000;
      window.dispatchEvent(new Event('resize'));
    });
    expect(nav().classList.contains('overlay-open')).toBe(false);
  });
});

describe('sessions', () => {
  // A flow of two calls, as printing is: a load, then the job. Its call is kept to try it later.
  let keptCall: CallOperation | null = null;
  function TwoCalls() {
    const { call, fail, done } = useSession();
    keptCall = call;
    const run = async () => {
      try {
        await call('first');
        await call('second');
        done();
      } catch (reason) {
        fail(reason);
      }
    };
    return <button onClick={() => void run()}>run</button>;
  }

  beforeEach(() => {
    keptCall = null;
    screens.products = () => <TwoCalls />;
  });
  afterEach(() => {
    delete screens.products;
    setSessionToken(null);
  });

  /** Users sign in by name; the back end refuses a call without a token as a lapsed session. */
  function twoUserBridge(first: Promise<unknown>) {
    return fakeBridge({
      'app.info': () => info(true),
      'auth.login': ({ args }) => {
        const username = String((args as { username: string }).username);
        return { token: `token-${username}`, user: { ...user(['products.view', 'units.view']), username } };
      },
      'auth.logout': () => ({ ok: true }),
      first: ({ token }) => (token ? first : Promise.reject('UNAUTHORIZED')),
      second: ({ token }) => (token ? { ok: true } : Promise.reject('UNAUTHORIZED')),
      third: () => ({ ok: true }),
    });
  }
  const operations = (calls: { args: Record<string, unknown> }[]) => calls.map((call) => call.args.operation);

  it.each([
    ['answered', 'its user signed out', null],
    ['answered', 'another user signed in', 'karim'],
    ['refused as lapsed', 'its user signed out', null],
    ['refused as lapsed', 'another user signed in', 'karim'],
    ['refused', 'another user signed in', 'karim'],
  ])('a call %s after %s does nothing and shows nothing', async (answer, _, next) => {
    const first = heldAnswer();
    const calls = twoUserBridge(first.promise);
    renderWithShell(<AppShell />);
    await signInThroughForm('amina');
    fireEvent.click(screen.getByRole('button', { name: 'run' }));
    await waitFor(() => expect(operations(calls)).toContain('first'));
    await signOutThroughMenu();
    const sentBefore = calls.length;
    if (next) await signInThroughForm(next);

    await act(async () => {
      if (answer === 'answered') first.resolve({ rows: [] });
      else first.reject(answer === 'refused' ? 'STORAGE_ERROR' : 'UNAUTHORIZED');
    });
    expect(operations(calls.slice(sentBefore))).toEqual(next ? ['auth.login', 'app.info'] : []);
    expect(shownNotices()).toEqual([]);
    expect(currentSessionToken()).toBe(next ? `token-${next}` : null);
  });

  it.each([
    ['its user signed out', null],
    ['another user signed in', 'karim'],
  ])('a call of a session that ended is never sent and never settles (%s)', async (_, next) => {
    const calls = twoUserBridge(Promise.resolve({}));
    renderWithShell(<AppShell />);
    await signInThroughForm('amina');
    const call = keptCall!;
    await signOutThroughMenu();
    if (next) await signInThroughForm(next);
    let settled = false;
    await act(async () => {
      call('third').then(
        () => (settled = true),
        () => (settled = true),
      );
    });
    expect(operations(calls)).not.toContain('third');
    expect(settled).toBe(false);
  });

  it('a lapse found by a call of the current session still signs out and says so', async () => {
    const first = heldAnswer();
    twoUserBridge(first.promise);
    renderWithShell(<AppShell />);
    await signInThroughForm('amina');
    fireEvent.click(screen.getByRole('button', { name: 'run' }));
    await act(async () => first.reject('UNAUTHORIZED'));
    expect(await screen.findByRole('button', { name: fr.signIn })).toBeTruthy();
    expect(shownNotices()).toEqual([fr['error.UNAUTHORIZED']]);
    expect(currentSessionToken()).toBeNull();
  });
});

describe('sessions that end on purpose', () => {
  const amina = { id: 'u1', name: 'Amina', username: 'amina', role_id: 'r1', active: 1 };
  const karim = { id: 'u2', name: 'Karim', username: 'karim', role_id: 'r1', active: 1 };

  /** Loads as soon as it is shown, as every list does. */
  function Loads() {
    const { call, fail } = useSession();
    useEffect(() => {
      call('load').catch(fail);
    }, [call, fail]);
    return null;
  }

  beforeEach(() => {
    screens.products = () => null;
    screens.units = () => <Loads />;
  });
  afterEach(() => {
    delete screens.products;
    delete screens.units;
    setSessionToken(null);
  });

  type Answer = (request: { token: string; args: Record<string, unknown> }, end: () => void) => unknown;

  /**
   * Signs Amina in and, as the engine does, answers UNAUTHORIZED to a call
   * whose token it no longer holds; `end` removes the calling session.
   */
  function engine(permissions: string[], answers: Record<string, Answer>) {
    let live: string | null = null;
    return fakeBridge({
      'app.info': () => info(true),
      'auth.login': () => {
        live = 'token-amina';
        return { token: live, user: user(permissions) };
      },
      ...Object.fromEntries(
        Object.entries(answers).map(([name, answer]) => [
          name,
          (request: Record<string, unknown>) => {
            const token = String(request.token);
            const end = () => {
              if (live === token) live = null;
            };
            if (name !== 'auth.logout' && token !== live) return Promise.reject('UNAUTHORIZED');
            return answer({ token, args: request.args as Record<string, unknown> }, end);
          },
        ]),
      ),
    });
  }
  const sentSince = (calls: RecordedCall[], from: number) => calls.slice(from).map((call) => [call.args.operation, call.args.token]);

  it('signing out ends the session at once: a click right after it sends nothing, and nothing says the session expired', async () => {
    const logout = heldAnswer();
    const calls = engine(['products.view', 'units.view'], {
      'auth.logout': (_, end) => {
        end();
        return logout.promise;
      },
      load: () => ({ rows: [] }),
    });
    renderWithShell(<AppShell />);
    await signInThroughForm('amina');
    fireEvent.click(screen.getByRole('button', { name: new RegExp(fr['rework.userMenu']) }));
    const chosenAt = calls.length;
    fireEvent.click(screen.getByRole('menuitem', { name: fr.logout }));
    const signInShownAtOnce = screen.queryByRole('button', { name: fr.signIn }) !== null;
    // A sidebar entry still drawn would be clicked in the same moment.
    const units = [...document.querySelectorAll<HTMLButtonElement>('.sidebar-link')].find((link) => link.textContent === fr.units);
    if (units) fireEvent.click(units);
    await act(async () => {});
    await act(async () => logout.resolve({ ok: true }));
    await act(async () => {});

    expect({ signInShownAtOnce, sent: sentSince(calls, chosenAt), notices: shownNotices(), token: currentSessionToken() }).toEqual({
      signInShownAtOnce: true,
      sent: [['auth.logout', 'token-amina']],
      notices: [],
      token: null,
    });
    expect(screen.getByRole('button', { name: fr.signIn })).toBeTruthy();
  });

  const roles = [{ id: 'r1', name: 'Gérant', active: 1, permissions: '["users.manage"]' }];
  const field = (name: string) => document.querySelector<HTMLInputElement>(`[name="${name}"]`)!;
  const changes = {
    'saves with a new password': async (name: string) => {
      await chooseRowAction(name, fr.edit);
      fireEvent.change(field('password'), { target: { value: 'nouveau-mot-de-passe' } });
      fireEvent.click(screen.getByRole('button', { name: fr.save }));
    },
    archives: async (name: string) => {
      await chooseRowAction(name, fr.archive);
      fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: fr['common.confirm'] }));
    },
  };

  it.each([
    ['saving their own user record with a new password sends them to sign in again, told that their account changed', 'saves with a new password', amina, true],
    ['archiving their own user record sends them to sign in again, told that their account changed', 'archives', amina, true],
    ["saving another user's record keeps them signed in", 'saves with a new password', karim, false],
  ] as const)('%s', async (_, change, record, ownRecord) => {
    // The engine ends the sessions of the user whose record was saved or archived.
    const endsIfOwn = (id: unknown, end: () => void) => {
      if (id === amina.id) end();
    };
    const calls = engine(['users.manage', 'roles.manage'], {
      'catalog.list': ({ args }) => (args.entity === 'roles' ? roles : [amina, karim]),
      'catalog.save': ({ args }, end) => {
        const id = (args.record as { id: string }).id;
        endsIfOwn(id, end);
        return { id };
      },
      'catalog.delete': ({ args }, end) => {
        endsIfOwn(args.id, end);
        return { ok: true };
      },
    });
    renderWithShell(<AppShell />);
    await signInThroughForm('amina');
    await changes[change](record.name);
    const written = await waitFor(() => {
      const index = calls.findIndex((call) => ['catalog.save', 'catalog.delete'].includes(String(call.args.operation)));
      expect(index).toBeGreaterThanOrEqual(0);
      return index;
    });
    await act(async () => {});

    if (ownRecord) {
      expect(await screen.findByRole('button', { name: fr.signIn })).toBeTruthy();
      expect({ notices: shownNotices(), sentAfter: sentSince(calls, written + 1) }).toEqual({ notices: [fr['session.accountChanged']], sentAfter: [] });
    } else {
      expect(await screen.findByText(fr.saved)).toBeTruthy();
      expect(shownNotices()).toEqual([fr.saved]);
      expect(screen.queryByRole('button', { name: fr.signIn })).toBeNull();
    }
  });
});

describe('after sign-in', () => {
  it('the frame appears on the landing page, and a page picked while app.info is still asked stays', async () => {
    const late = heldAnswer();
    let infos = 0;
    fakeBridge({
      'app.info': () => (infos++ === 0 ? info(true) : late.promise),
      'auth.login': () => ({ token: 't', user: user(['products.view', 'units.view']) }),
    });
    renderWithShell(<AppShell />);
    await signInThroughForm('amina');
    const current = () => document.querySelector('.sidebar-link[aria-current="page"]')?.textContent;
    expect(current()).toBe(fr.products);
    fireEvent.click(screen.getAllByRole('button', { name: fr.units }).find((button) => button.classList.contains('sidebar-link'))!);
    await act(async () => late.resolve(info(true)));
    expect(infos).toBe(2);
    expect(current()).toBe(fr.units);
  });
});
