import './import.css';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ConfirmDialog } from '../../shell/components/ConfirmDialog';
import { saveCsvFileAs } from '../../shell/files';
import { rejectionCode } from '../../shell/session';
import { useSession } from '../../shell/SessionContext';
import { ConfirmImportButton, ImportControls } from './ImportControls';
import { ImportPanelHeader } from './ImportPanelHeader';
import { ImportStepper } from './ImportStepper';
import { ImportErrorTable, ImportPreviewTable } from './ImportTables';
import { MasterCounts } from './MasterCounts';
import {
  currentStep,
  DEFAULT_POLICY,
  hasErrorText,
  isDirty,
  masterTemplateFileNames,
  rowErrorText,
  type ImportPolicy,
  type MasterEntity,
  type MasterImportPreview,
  type MasterImportSummary,
} from './model';
import { readCsvFile } from './readCsvFile';

export interface MasterImportPanelProps {
  entity: MasterEntity;
  /** After a successful import (the list reloads). */
  onDone(): void;
  onClose?: () => void;
  /** Names the steps instead of "Importer : <entity>". */
  heading?: string;
}

/** A failure shown in the panel's own message line: its code's text, else the action's message. */
interface Message {
  code: string;
  fallbackKey: string;
}

type Action = 'template' | 'file' | 'preview' | 'import';

const identityKeys: Record<MasterEntity, string> = {
  categories: 'master.identity.categories',
  warehouses: 'master.identity.warehouses',
  suppliers: 'master.identity.parties',
  clients: 'master.identity.parties',
};

const previewColumns = (entity: MasterEntity) =>
  entity === 'warehouses' ? ['row', 'code', 'name', 'action', 'error'] : ['row', 'name', 'action', 'error'];

/**
 * Reviewed import of one master-data entity. Failures stay in the panel's
 * message line, never in the session's notices, so even UNAUTHORIZED here
 * does not sign the user out.
 */
export function MasterImportPanel({ entity, onDone, onClose, heading }: MasterImportPanelProps) {
  const { t } = useTranslation();
  const { call, can, done } = useSession();
  const [text, setText] = useState('');
  const [fileName, setFileName] = useState('');
  const [policy, setPolicy] = useState<ImportPolicy>(DEFAULT_POLICY);
  const [preview, setPreview] = useState<MasterImportPreview | null>(null);
  const [result, setResult] = useState<MasterImportSummary | null>(null);
  const [confirming, setConfirming] = useState(false);
  const [message, setMessage] = useState<Message | null>(null);
  const [running, setRunning] = useState<Action | null>(null);
  // One action at a time, even between a click and the next render.
  const runningNow = useRef(false);
  const busy = running !== null;

  if (!can(`${entity}.manage`)) return null;

  const run = async (action: Action, fallbackKey: string, work: () => Promise<void>, afterFailure?: () => void) => {
    if (runningNow.current) return;
    runningNow.current = true;
    setRunning(action);
    setMessage(null);
    try {
      await work();
    } catch (reason) {
      setMessage({ code: rejectionCode(reason), fallbackKey });
      afterFailure?.();
    } finally {
      runningNow.current = false;
      setRunning(null);
    }
  };

  const saveTemplate = () =>
    run('template', 'master.templateError', async () => {
      if (await saveCsvFileAs(call, `${entity}.template`, {}, masterTemplateFileNames[entity])) done('polish.exportSaved');
    });

  const chooseFile = (file: File) => {
    setPreview(null);
    setResult(null);
    setText('');
    setConfirming(false);
    setFileName(file.name);
    // Whatever keeps the file from being read, the panel gives its own file message.
    void run('file', 'master.fileError', async () => setText(await readCsvFile(file).catch(() => Promise.reject(new Error('')))));
  };

  const changePolicy = (next: ImportPolicy) => {
    setPolicy(next);
    setPreview(null);
    setResult(null);
    setMessage(null);
  };

  const showPreview = () =>
    run('preview', 'master.validationError', async () =>
      setPreview(await call<MasterImportPreview>(`${entity}.preview`, { csv: text, policy })),
    );

  // The back end reviews the file again and applies it only when that review has this hash.
  const confirmImport = (reviewHash: string) =>
    run(
      'import',
      'master.failure',
      async () => {
        const reply = await call<MasterImportSummary>(`${entity}.import`, { csv: text, policy, review_hash: reviewHash, confirmed: true });
        setResult(reply);
        setPreview(null);
        setConfirming(false);
        done();
        onDone();
      },
      () => {
        // The next import must follow a fresh review.
        setConfirming(false);
        setPreview(null);
      },
    );

  const rows = preview?.rows ?? [];
  const errorText = (row: number, code: string | null) => t('master.rowError', { row, message: rowErrorText(t, code) });

  return (
    <section className="import-panel" aria-label={heading ?? t('master.import', { entity: t(entity) })}>
      <ImportPanelHeader onClose={onClose} busy={busy} dirty={isDirty({ text, fileName, preview, policy, result })} />
      <p className="import-hint">{t('master.hint')}</p>
      <p className="import-hint">{t(identityKeys[entity])}</p>
      <ImportStepper current={currentStep({ text, preview, confirming, result })} label={heading ?? t('master.import', { entity: t(entity) })} />
      <ImportControls
        onTemplate={() => void saveTemplate()}
        fileName={fileName}
        onFile={chooseFile}
        policyLabel={t('master.policy')}
        policy={policy}
        onPolicy={changePolicy}
        canPreview={text !== '' && result === null}
        onPreview={() => void showPreview()}
        running={running}
      />
      {message && (
        <p role="alert" className="import-message">
          {hasErrorText(message.code) ? t(`error.${message.code}`) : t(message.fallbackKey)}
        </p>
      )}
      {(preview || result) && <MasterCounts rows={rows} result={result} />}
      {preview && (
        <div className="import-review">
          <ImportPreviewTable rows={rows} columns={previewColumns(entity)} errorText={errorText} />
          <ConfirmImportButton rows={rows} busy={busy} onClick={() => setConfirming(true)} />
        </div>
      )}
      {result && (
        <div className="import-review">
          <p role="status" className="import-result">
            {t('master.result', {
              created: result.created,
              updated: result.updated,
              skipped: result.skipped,
              rejected: result.rejected,
              total: result.total,
              count: result.total,
            })}
          </p>
          {result.errors.length > 0 && <ImportErrorTable errors={result.errors} label={t('error')} errorText={errorText} />}
        </div>
      )}
      <ConfirmDialog
        open={confirming && preview !== null}
        variant="primary"
        title={t('confirmImport')}
        message={t('master.confirm')}
        loading={running === 'import'}
        onConfirm={() => preview && void confirmImport(preview.review_hash)}
        onCancel={() => setConfirming(false)}
      />
    </section>
  );
}
