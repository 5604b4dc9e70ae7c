import { fireEvent, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { fr } from '../i18n';
import { LoginPage, type LoginPageProps } from './LoginPage';
import { PasswordRecoveryDialog } from './PasswordRecoveryDialog';
import { setSessionToken } from './session';
import { fakeBridge, renderWithShell, type RecordedCall } from './testing';

type Answers = Parameters<typeof fakeBridge>[0];

const users = [
  { id: 'u1', username: 'Admin', name: 'Chef', role_id: 'admin', active: 1 },
  { id: 'u2', username: 'Karim', name: 'Karim B.', role_id: 'operator', active: 1 },
];

const adminAnswers = (permissions = ['users.manage'], extra: Answers = {}): Answers => ({
  'auth.login': () => ({ token: 'temporary', user: { id: 'u1', permissions } }),
  'catalog.list': () => users,
  'catalog.save': () => ({ id: 'u2' }),
  'auth.logout': () => ({ ok: true }),
  ...extra,
});

function open(answers: Answers, initialUsername = ' karim ') {
  const onClose = vi.fn();
  const calls = fakeBridge(answers);
  renderWithShell(<PasswordRecoveryDialog initialUsername={initialUsername} onClose={onClose} />);
  return { calls, onClose };
}

const input = (name: string) => document.querySelector<HTMLInputElement>(`input[name="${name}"]`)!;
const type = (name: string, value: string) => fireEvent.change(input(name), { target: { value } });
const submitButton = () => screen.getByRole('button', { name: fr['rework.resetPassword'] }) as HTMLButtonElement;

function fillIn(admin = 'admin', password = 'nouveau-mot-de-passe') {
  type('recovery-admin', admin);
  type('recovery-admin-password', 'motdepasse-admin');
  type('recovery-new-password', password);
  type('recovery-confirmation', password);
}

const requests = (calls: RecordedCall[]) => calls.map(({ args }) => [args.operation, args.token]);

describe('PasswordRecoveryDialog', () => {
  it('resets the password through a session of its own and closes it', async () => {
    setSessionToken('page-token');
    const { calls, onClose } = open(adminAnswers());
    expect(document.activeElement).toBe(input('recovery-target'));
    fillIn();
    fireEvent.click(submitButton());
    expect(await screen.findByText(fr['rework.recoverySuccess'])).toBeTruthy();
    expect(requests(calls)).toEqual([
      ['auth.login', null],
      ['catalog.list', 'temporary'],
      ['catalog.save', 'temporary'],
      ['auth.logout', 'temporary'],
    ]);
    expect(calls[0].args.args).toEqual({ username: 'admin', password: 'motdepasse-admin' });
    expect(calls[2].args.args).toEqual({ entity: 'users', record: { ...users[1], password: 'nouveau-mot-de-passe' } });
    const back = screen.getByRole('button', { name: fr['recovery.return'] });
    expect(document.activeElement).toBe(back);
    fireEvent.click(back);
    expect(onClose).toHaveBeenCalled();
    setSessionToken(null);
  });

  it('refuses an administrator name equal to the target before any call', () => {
    const { calls } = open(adminAnswers());
    fillIn(' KARIM');
    expect(screen.getByText(fr['recovery.differentAdmin'])).toBeTruthy();
    expect(submitButton().disabled).toBe(true);
    fireEvent.submit(submitButton().form!);
    expect(calls).toEqual([]);
  });

  it.each([
    ['a short new password', 'court', 'recovery.minimum'],
    ['a confirmation that differs', 'nouveau-mot-de-passe', 'rework.passwordMismatch'],
  ])('keeps the button disabled for %s', (_, password, key) => {
    open(adminAnswers());
    fillIn('admin', password);
    if (key === 'rework.passwordMismatch') type('recovery-confirmation', 'autre-mot-de-passe');
    expect(screen.getByText(fr[key])).toBeTruthy();
    expect(submitButton().disabled).toBe(true);
  });

  it.each([
    ['an administrator without users.manage', adminAnswers(['stock.view']), 'rework.recoveryError', 2],
    ['a target that matches no user', adminAnswers(['users.manage'], { 'catalog.list': () => [users[0]] }), 'rework.recoveryError', 3],
    ['wrong administrator credentials', adminAnswers(['users.manage'], { 'auth.login': () => Promise.reject('INVALID_CREDENTIALS') }), 'recovery.invalidAdmin', 1],
  ])('shows %s inside the dialog, closes the temporary session and clears the passwords', async (_, answers, key, callCount) => {
    const { calls } = open(answers);
    fillIn();
    fireEvent.click(submitButton());
    expect(await screen.findByRole('alert')).toHaveProperty('textContent', fr[key]);
    expect(calls).toHaveLength(callCount);
    expect(calls.some((call) => call.args.operation === 'catalog.save')).toBe(false);
    if (callCount > 1) expect(calls[calls.length - 1].args.operation).toBe('auth.logout');
    for (const name of ['recovery-admin-password', 'recovery-new-password', 'recovery-confirmation']) expect(input(name).value).toBe('');
    expect(input('recovery-admin').value).toBe('admin');
  });

  // The button turns busy, so disabled, and the browser takes the focus off it; the passwords are then to be typed again.
  it('after a failure sent with its button, puts the focus back in the administrator password, where Escape and Tab still work', async () => {
    const { onClose } = open(adminAnswers(['users.manage'], { 'auth.login': () => Promise.reject('INVALID_CREDENTIALS') }));
    fillIn();
    submitButton().focus();
    fireEvent.click(submitButton());
    await screen.findByRole('alert');
    await waitFor(() => expect(document.activeElement).toBe(input('recovery-admin-password')));
    fireEvent.keyDown(document.activeElement!, { key: 'Tab', shiftKey: true });
    expect(screen.getByRole('dialog').contains(document.activeElement)).toBe(true);
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(onClose).toHaveBeenCalled();
  });

  it('runs a second submit while busy only once', async () => {
    let release: (value: unknown) => void = () => {};
    const { calls, onClose } = open(adminAnswers(['users.manage'], { 'auth.login': () => new Promise((resolve) => (release = resolve)) }));
    fillIn();
    const form = submitButton().form!;
    fireEvent.submit(form);
    fireEvent.submit(form);
    expect(screen.getByRole('button', { name: fr['recovery.resetting'] })).toBeTruthy();
    fireEvent.keyDown(form, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
    release({ token: 'temporary', user: { permissions: ['users.manage'] } });
    expect(await screen.findByText(fr['rework.recoverySuccess'])).toBeTruthy();
    expect(calls.filter((call) => call.args.operation === 'auth.login')).toHaveLength(1);
  });

  it('switches to the administrator guidance, clearing what was typed, and closes on Escape', () => {
    const { onClose } = open(adminAnswers());
    fillIn();
    fireEvent.click(screen.getByRole('button', { name: fr['recovery.adminRoute'] }));
    expect(screen.getByRole('heading', { name: fr['recovery.adminRoute'] })).toBeTruthy();
    expect(document.activeElement?.textContent).toContain(fr['recovery.adminIntro']);
    fireEvent.click(screen.getByRole('button', { name: fr['recovery.otherAdmin'] }));
    expect(input('recovery-admin').value).toBe('');
    expect(input('recovery-new-password').value).toBe('');
    expect(input('recovery-target').value).toBe(' karim ');
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    expect(onClose).toHaveBeenCalled();
  });

  it('reveals a password with its own toggle and hides it again once emptied', () => {
    open(adminAnswers());
    type('recovery-new-password', 'visible-mot');
    const toggle = screen.getByRole('button', { name: `${fr['rework.showPassword']} — ${fr['rework.newPassword']}` });
    fireEvent.click(toggle);
    expect(input('recovery-new-password').type).toBe('text');
    type('recovery-new-password', '');
    expect(input('recovery-new-password').type).toBe('password');
  });
});

describe('LoginPage recovery button', () => {
  const props = (initialized: boolean): LoginPageProps => ({
    info: { initialized, name: 'Korvel Depot One', productId: 'KORVEL_DEPOT_ONE', version: '1.0.0' },
    infoFailed: false,
    onRetryInfo: () => {},
    form: { username: 'karim', name: '', password: '' },
    onFormChange: () => {},
    showPassword: false,
    onShowPasswordChange: () => {},
    passwordError: null,
    submitting: false,
    onSubmit: () => {},
    dark: false,
    onToggleTheme: () => {},
  });

  it('opens the dialog with the typed user name once the application is set up', async () => {
    fakeBridge({});
    renderWithShell(<LoginPage {...props(true)} />);
    const forgot = screen.getByRole('button', { name: fr['rework.forgot'] });
    forgot.focus();
    fireEvent.click(forgot);
    expect(input('recovery-target').value).toBe('karim');
    fireEvent.click(screen.getByRole('button', { name: fr['common.close'] }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(document.activeElement).toBe(forgot);
  });

  it('is absent on first run', () => {
    renderWithShell(<LoginPage {...props(false)} />);
    expect(screen.queryByRole('button', { name: fr['rework.forgot'] })).toBeNull();
  });
});
