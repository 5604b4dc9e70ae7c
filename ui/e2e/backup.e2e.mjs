// The backup screen against the real back end: a backup saved through the save
// dialog is restored through the open dialog, and the user is back at sign-in.
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setUpAndSignIn as signIn } from './administrator.mjs';
import { test } from './harness.mjs';

test('[fr] a backup saved to a new file is restored and the user signs in again', async ({ page, openApp, host, dataDir }) => {
  const folder = mkdtempSync(join(tmpdir(), 'depot-e2e-backup-'));
  try {
    const file = join(folder, 'Sauvegarde.db');
    await signIn(page, openApp, host);
    await page.getByRole('button', { name: 'Sauvegarde', exact: true }).click();

    await host.setDialogQueue([file]);
    await page.getByRole('button', { name: 'Créer une sauvegarde' }).click();
    await page.getByRole('status').filter({ hasText: 'Fichier enregistré' }).waitFor();
    assert.ok(statSync(file).size > 0);
    await page.getByText('Sauvegarde.db', { exact: true }).waitFor();

    // The same file again: a backup never replaces an existing file.
    await host.setDialogQueue([file]);
    await page.getByRole('button', { name: 'Créer une sauvegarde' }).click();
    await page.getByRole('alert').filter({ hasText: 'Choisissez un nouveau fichier hors du dossier de données.' }).waitFor();

    await host.setDialogQueue([file]);
    await page.getByRole('button', { name: 'Restaurer une sauvegarde' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.waitFor();
    await dialog.getByRole('button', { name: 'Confirmer' }).click();
    await page.getByRole('button', { name: 'Connexion' }).waitFor();

    const log = await host.dialogLog();
    assert.deepEqual(
      log.map((entry) => entry.cmd),
      ['plugin:dialog|save', 'plugin:dialog|save', 'plugin:dialog|open'],
    );
    assert.equal(readdirSync(dataDir).filter((name) => /^pre-restore-[0-9a-f-]{36}\.db$/.test(name)).length, 1);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
