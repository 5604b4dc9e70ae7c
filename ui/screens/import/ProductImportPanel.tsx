import './import.css';
import { forwardRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ConfirmDialog } from '../../shell/components/ConfirmDialog';
import { Metric } from '../../shell/components/States';
import { saveCsvFile } from '../../shell/files';
import { useSession } from '../../shell/SessionContext';
import { ConfirmImportButton, ImportControls } from './ImportControls';
import { ImportPanelHeader } from './ImportPanelHeader';
import { ImportStepper } from './ImportStepper';
import { ImportErrorTable, ImportPreviewTable } from './ImportTables';
import {
  currentStep,
  DEFAULT_POLICY,
  isDirty,
  PRODUCT_TEMPLATE_NAME,
  rowErrorText,
  type ImportPolicy,
  type ProductImportPreview,
  type ProductImportSummary,
} from './model';
import { readCsvFile } from './readCsvFile';

export interface ProductImportPanelProps {
  /** After a successful import (the list reloads). */
  onDone(): void;
  onClose?: () => void;
}

type Action = 'template' | 'file' | 'preview' | 'import';

/** Product import in five steps; failures go to the session's error notice. The ref reaches the close button. */
export const ProductImportPanel = forwardRef<HTMLButtonElement, ProductImportPanelProps>(function ProductImportPanel(
  { onDone, onClose },
  closeButton,
) {
  const { t } = useTranslation();
  const { call, can, fail, done } = useSession();
  const [text, setText] = useState('');
  const [fileName, setFileName] = useState('');
  const [policy, setPolicy] = useState<ImportPolicy>(DEFAULT_POLICY);
  const [preview, setPreview] = useState<ProductImportPreview | null>(null);
  const [result, setResult] = useState<ProductImportSummary | null>(null);
  const [confirming, setConfirming] = useState(false);
  const [running, setRunning] = useState<Action | null>(null);
  const busy = running !== null;

  const run = async (action: Action, work: () => Promise<void>) => {
    setRunning(action);
    try {
      await work();
    } catch (reason) {
      fail(reason);
    } finally {
      setRunning(null);
    }
  };

  const saveTemplate = () =>
    run('template', async () => {
      if (await saveCsvFile(call, 'products.template', {}, PRODUCT_TEMPLATE_NAME)) done('polish.exportSaved');
    });

  const chooseFile = (file: File) => {
    setText('');
    setPreview(null);
    setResult(null);
    setFileName(file.name);
    void run('file', async () => setText(await readCsvFile(file)));
  };

  const changePolicy = (next: ImportPolicy) => {
    setPolicy(next);
    // The preview described the other policy, and a finished import's result belongs to the steps it ended.
    setPreview(null);
    setResult(null);
  };

  const showPreview = () =>
    run('preview', async () => {
      setPreview(await call<ProductImportPreview>('products.preview', { csv: text, policy }));
      setResult(null);
    });

  // The import previews the file again itself; the preview shown is not sent back.
  const confirmImport = () =>
    run('import', async () => {
      const reply = await call<ProductImportSummary>('products.import', { csv: text, policy, confirmed: true });
      setResult(reply);
      setPreview(null);
      setConfirming(false);
      done();
      onDone();
    });

  const rows = preview?.rows ?? [];
  const count = (...actions: string[]) => rows.filter((row) => actions.includes(row.action)).length;
  const errorText = (_row: number, code: string | null) => rowErrorText(t, code);

  return (
    <section className="import-panel" aria-label={t('importProducts')}>
      <ImportPanelHeader
        ref={closeButton}
        onClose={onClose}
        busy={busy}
        dirty={isDirty({ text, fileName, preview, policy, result })}
      />
      <p className="import-hint">{t('importHint')}</p>
      <ImportStepper current={currentStep({ text, preview, confirming, result })} label={t('importProducts')} />
      <ImportControls
        onTemplate={can('products.export') ? () => void saveTemplate() : undefined}
        fileName={fileName}
        onFile={chooseFile}
        policyLabel={t('matchingPolicy')}
        policy={policy}
        onPolicy={changePolicy}
        canPreview={text !== ''}
        onPreview={() => void showPreview()}
        running={running}
      />
      {preview && (
        <div className="import-review">
          <p>{t('importReview', { count: rows.length })}</p>
          <div className="import-metrics">
            <Metric label={t('polish.validRows')} value={count('create', 'update')} />
            <Metric label={t('polish.skippedRows')} value={count('skip')} />
            <Metric label={t('polish.rejectedRows')} value={count('reject')} />
          </div>
          <ImportPreviewTable rows={rows} columns={['row', 'sku', 'name', 'action', 'error']} errorText={errorText} />
          <ConfirmImportButton rows={rows} busy={busy} onClick={() => setConfirming(true)} />
        </div>
      )}
      {result && (
        <div className="import-review">
          <p role="status" className="import-result">
            {t('importSummary', {
              created: result.created,
              updated: result.updated,
              skipped: result.skipped,
              rejected: result.rejected,
              count: Math.max(result.created, result.updated, result.skipped, result.rejected),
            })}
          </p>
          {result.errors.length > 0 && <ImportErrorTable errors={result.errors} label={t('error')} errorText={errorText} />}
        </div>
      )}
      <ConfirmDialog
        open={confirming}
        title={t('confirmImport')}
        message={t('importConfirm')}
        loading={running === 'import'}
        onConfirm={() => void confirmImport()}
        onCancel={() => setConfirming(false)}
      />
    </section>
  );
});
