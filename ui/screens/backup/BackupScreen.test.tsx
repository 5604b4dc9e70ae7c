import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { fr } from '../../i18n';
import { AppShell } from '../../shell/AppShell';
import { setTransportForTests } from '../../shell/bridge';
import { fakeBridge, renderWithShell } from '../../shell/testing';

const admin = { id: 'u1', name: 'Amina', username: 'amina', role_id: 'admin', permissions: ['backup.manage'] };
const info = { initialized: true, name: 'Korvel Depot One', productId: 'KORVEL_DEPOT_ONE', version: '1.0.0' };

type Answers = Parameters<typeof fakeBridge>[0];

// Signs in through the frame and opens the backup page.
async function openBackupPage(answers: Answers) {
  const calls = fakeBridge({
    'app.info': () => info,
    'auth.login': () => ({ token: 'secret-token', user: admin }),
    ...answers,
  });
  renderWithShell(<AppShell />);
  fireEvent.change(await screen.findByLabelText(new RegExp(fr.username)), { target: { value: 'amina' } });
  fireEvent.change(screen.getByLabelText(new RegExp(fr.password), { selector: 'input' }), { target: { value: 'x' } });
  fireEvent.click(screen.getByRole('button', { name: fr.signIn }));
  await screen.findByRole('main');
  fireEvent.click(screen.getAllByRole('button', { name: fr.backup }).find((b) => b.classList.contains('sidebar-link'))!);
  await screen.findByRole('button', { name: fr.createBackup });
  return calls;
}

const operations = (calls: { cmd: string; args: Record<string, unknown> }[]) =>
  calls.map((call) => (call.cmd === 'stock_request' ? String(call.args.operation) : call.cmd));

const statusLine = () => screen.getAllByRole('status').find((node) => node.classList.contains('backup-status'))!;

beforeEach(() => localStorage.clear());
afterEach(() => setTransportForTests(null));

describe('backup screen', () => {
  it('saves a backup to the chosen file and shows when', async () => {
    const calls = await openBackupPage({
      'plugin:dialog|save': () => '/home/amina/Sauvegardes/Sauvegarde_Korvel_Depot_One_2026-12-13.db',
      'backup.create': () => ({ ok: true }),
    });
    expect(statusLine().textContent).toBe(fr['polish.backupUnknown']);
    fireEvent.click(screen.getByRole('button', { name: fr.createBackup }));
    expect(await screen.findByText(fr['polish.exportSaved'])).toBeTruthy();
    expect(statusLine().textContent).toMatch(new RegExp(`^${fr['polish.backupCreated']} : `));
    expect(screen.getByText('Sauvegarde_Korvel_Depot_One_2026-12-13.db')).toBeTruthy();
    const save = calls.find((call) => call.cmd === 'plugin:dialog|save')!;
    expect(save.args).toEqual({
      options: {
        defaultPath: expect.stringMatching(/^Sauvegarde_Korvel_Depot_One_\d{4}-\d{2}-\d{2}\.db$/),
        filters: [{ name: 'Depot One', extensions: ['db'] }],
      },
    });
    expect(calls.find((call) => call.args.operation === 'backup.create')!.args.args).toEqual({
      path: '/home/amina/Sauvegardes/Sauvegarde_Korvel_Depot_One_2026-12-13.db',
    });
  });

  it('a refused backup path shows its error and changes nothing', async () => {
    await openBackupPage({
      'plugin:dialog|save': () => '/home/amina/existant.db',
      'backup.create': () => Promise.reject('INVALID_PATH'),
    });
    fireEvent.click(screen.getByRole('button', { name: fr.createBackup }));
    expect(await screen.findByText(fr['error.INVALID_PATH'])).toBeTruthy();
    expect(statusLine().textContent).toBe(fr['polish.backupUnknown']);
    expect(screen.getByRole('button', { name: fr.createBackup }).hasAttribute('disabled')).toBe(false);
  });

  it('cancelled dialogs call nothing and show nothing', async () => {
    const calls = await openBackupPage({ 'plugin:dialog|save': () => null, 'plugin:dialog|open': () => null });
    const enabled = (name: string) => screen.getByRole('button', { name }).hasAttribute('disabled') === false;
    fireEvent.click(screen.getByRole('button', { name: fr.createBackup }));
    await waitFor(() => expect(enabled(fr.restoreBackup)).toBe(true));
    fireEvent.click(screen.getByRole('button', { name: fr.restoreBackup }));
    await waitFor(() => expect(operations(calls)).toContain('plugin:dialog|open'));
    expect(operations(calls).filter((name) => name.startsWith('backup.'))).toEqual([]);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(statusLine().textContent).toBe(fr['polish.backupUnknown']);
  });

  it('a file that fails the inspection never opens the confirmation', async () => {
    const calls = await openBackupPage({
      'plugin:dialog|open': () => '/media/usb/autre.db',
      'backup.inspect': () => Promise.reject('INCOMPATIBLE_DATABASE'),
    });
    fireEvent.click(screen.getByRole('button', { name: fr.restoreBackup }));
    expect(await screen.findByText(fr['error.INCOMPATIBLE_DATABASE'])).toBeTruthy();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(operations(calls)).not.toContain('backup.restore');
  });

  // The engine answers INVALID_PATH for a file that is gone or lies in the data folder (the live file among them):
  // the notice says the file cannot be used, not how to choose a new file for a backup.
  it.each([
    ['the inspection', false, { 'backup.inspect': () => Promise.reject('INVALID_PATH') }],
    ['the restore', true, { 'backup.inspect': () => ({ ok: true }), 'backup.restore': () => Promise.reject('INVALID_PATH') }],
  ])('a file refused by %s as a path says it cannot be read or chosen', async (_step, confirmed, answers) => {
    await openBackupPage({ 'plugin:dialog|open': () => '/media/usb/disparu.db', ...answers });
    fireEvent.click(screen.getByRole('button', { name: fr.restoreBackup }));
    if (confirmed) fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: fr['common.confirm'] }));
    const notice = await screen.findByText(fr['error.BACKUP_FILE_UNAVAILABLE']);
    expect(notice.textContent).not.toContain(fr['error.INVALID_PATH']);
  });

  it('restores after confirmation and returns to the sign-in page', async () => {
    const calls = await openBackupPage({
      'plugin:dialog|open': () => '/media/usb/sauvegarde.db',
      'backup.inspect': () => ({ ok: true }),
      'backup.restore': () => ({ ok: true, reauthenticate: true }),
    });
    fireEvent.click(screen.getByRole('button', { name: fr.restoreBackup }));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByText(fr.restoreWarning)).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: fr['common.confirm'] }));
    expect(await screen.findByRole('button', { name: fr.signIn })).toBeTruthy();
    expect(screen.queryByRole('button', { name: fr.createBackup })).toBeNull();
    expect(screen.getByText(fr.saved)).toBeTruthy();
    const restore = calls.find((call) => call.args.operation === 'backup.restore')!;
    expect(restore.args).toEqual({ token: 'secret-token', operation: 'backup.restore', args: { path: '/media/usb/sauvegarde.db' } });
    expect(operations(calls).filter((name) => name.startsWith('backup.'))).toEqual(['backup.inspect', 'backup.restore']);
  });

  it('a refused restore keeps the confirmation open; cancel forgets the file', async () => {
    const calls = await openBackupPage({
      'plugin:dialog|open': () => '/media/usb/sauvegarde.db',
      'backup.inspect': () => ({ ok: true }),
      'backup.restore': () => Promise.reject('STORAGE_ERROR'),
    });
    fireEvent.click(screen.getByRole('button', { name: fr.restoreBackup }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: fr['common.confirm'] }));
    expect(await screen.findByText(fr['error.STORAGE_ERROR'])).toBeTruthy();
    expect(screen.getByRole('dialog')).toBeTruthy();
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: fr['common.cancel'] }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByRole('button', { name: fr.createBackup })).toBeTruthy();
    expect(operations(calls).filter((name) => name === 'backup.restore')).toHaveLength(1);
  });
});
