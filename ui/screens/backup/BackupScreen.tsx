import { DatabaseBackup, RotateCcw, ShieldAlert } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { labelSeparator } from '../../i18n';
import { invokeCommand, rejectionCode } from '../../shell/bridge';
import { Button } from '../../shell/components/Button';
import { ConfirmDialog } from '../../shell/components/ConfirmDialog';
import { datedFileName, fileBaseName } from '../../shell/files';
import { formatDateTime, localeFor } from '../../shell/formats';
import { useSession } from '../../shell/SessionContext';
import './backup.css';

/** The product as `app.info` names it. */
export const productInfo = { name: 'Korvel Depot One', version: '1.0.0' } as const;

const BACKUP_FILTERS = [{ name: 'Depot One', extensions: ['db'] }];

/**
 * The failure to show for a file refused by the inspection or the restore. The
 * engine answers INVALID_PATH for a file that is gone or lies in the data folder
 * (the live file included), whose text advises on where to save a backup; here
 * the chosen file is what cannot be used.
 */
function restoreFailure(reason: unknown): unknown {
  return rejectionCode(reason) === 'INVALID_PATH' ? 'BACKUP_FILE_UNAVAILABLE' : reason;
}

export interface BackupScreenProps {
  /** Runs after a successful restore: every session has ended, so the page signs out. */
  onRestored(): void;
}

export function BackupScreen({ onRestored }: BackupScreenProps) {
  const { t, i18n } = useTranslation();
  const { call, fail, done } = useSession();
  const [busy, setBusy] = useState(false);
  const [pendingRestore, setPendingRestore] = useState<string | null>(null);
  const [lastBackupAt, setLastBackupAt] = useState<string | null>(null);
  const [lastBackupName, setLastBackupName] = useState('');

  const createBackup = async () => {
    setBusy(true);
    try {
      const path = await invokeCommand('plugin:dialog|save', {
        options: { defaultPath: datedFileName('Sauvegarde_Korvel_Depot_One', 'db'), filters: BACKUP_FILTERS },
      });
      if (typeof path !== 'string' || path === '') return;
      await call('backup.create', { path });
      setLastBackupAt(new Date().toISOString());
      setLastBackupName(fileBaseName(path));
      done('polish.exportSaved');
    } catch (reason) {
      fail(reason);
    } finally {
      setBusy(false);
    }
  };

  const chooseRestoreFile = async () => {
    let path: unknown;
    try {
      path = await invokeCommand('plugin:dialog|open', { options: { multiple: false, filters: BACKUP_FILTERS } });
    } catch (reason) {
      fail(reason);
      return;
    }
    if (typeof path !== 'string' || path === '') return;
    setBusy(true);
    try {
      await call('backup.inspect', { path });
      setPendingRestore(path);
    } catch (reason) {
      fail(restoreFailure(reason));
    } finally {
      setBusy(false);
    }
  };

  const confirmRestore = async () => {
    if (pendingRestore === null) return;
    setBusy(true);
    try {
      await call('backup.restore', { path: pendingRestore });
      done();
      setPendingRestore(null);
      onRestored();
    } catch (reason) {
      fail(restoreFailure(reason));
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="backup-card">
      <p className="backup-product">
        <DatabaseBackup aria-hidden="true" size={20} />
        <bdi>{`${productInfo.name} · ${productInfo.version}`}</bdi>
      </p>
      {lastBackupAt !== null && (
        <p className="backup-file">
          <bdi dir="ltr">{lastBackupName}</bdi>
        </p>
      )}
      <p className="backup-hint">{t('backupHint')}</p>
      <p className="backup-status" role="status" aria-live="polite">
        {lastBackupAt !== null
          ? `${t('polish.backupCreated')}${labelSeparator(i18n.language)}${formatDateTime(lastBackupAt, localeFor(i18n.language))}`
          : t('polish.backupUnknown')}
      </p>
      <div className="backup-actions">
        <Button busy={busy} onClick={() => void createBackup()} icon={<DatabaseBackup aria-hidden="true" size={16} />}>
          {t('createBackup')}
        </Button>
        <Button
          variant="outline"
          disabled={busy}
          onClick={() => void chooseRestoreFile()}
          icon={<RotateCcw aria-hidden="true" size={16} />}
        >
          {t('restoreBackup')}
        </Button>
      </div>
      <h2 className="backup-restore-heading">
        <ShieldAlert aria-hidden="true" size={18} />
        {t('polish.restoreSection')}
      </h2>
      <p className="backup-warning">{t('restoreWarning')}</p>
      <ConfirmDialog
        open={pendingRestore !== null}
        variant="danger"
        title={t('restoreBackup')}
        message={t('restoreWarning')}
        loading={busy}
        onConfirm={() => void confirmRestore()}
        onCancel={() => setPendingRestore(null)}
      />
    </section>
  );
}
