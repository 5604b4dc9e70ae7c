// The row of controls both panels share (template, file, policy, preview) and
// the button that asks to confirm the import.
import { Download, Eye, FileUp } from 'lucide-react';
import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../shell/components/Button';
import { FormField } from '../../shell/components/FormField';
import { hasRowsToImport, importPolicies, type ImportPolicy, type RowAction } from './model';

export interface ImportControlsProps {
  /** Absent: no template button. */
  onTemplate?: () => void;
  fileName: string;
  onFile(file: File): void;
  policyLabel: string;
  policy: ImportPolicy;
  onPolicy(policy: ImportPolicy): void;
  canPreview: boolean;
  onPreview(): void;
  /** The action running, if any: every control waits for it. */
  running: 'template' | 'file' | 'preview' | 'import' | null;
}

export function ImportControls(props: ImportControlsProps) {
  const { onTemplate, fileName, onFile, policyLabel, policy, onPolicy, canPreview, onPreview, running } = props;
  const { t } = useTranslation();
  const input = useRef<HTMLInputElement>(null);
  const busy = running !== null;
  return (
    <div className="import-controls">
      {onTemplate && (
        <Button
          variant="outline"
          busy={running === 'template'}
          disabled={busy}
          icon={<Download aria-hidden="true" size={16} />}
          onClick={onTemplate}
        >
          {t('template')}
        </Button>
      )}
      <Button variant="outline" disabled={busy} icon={<FileUp aria-hidden="true" size={16} />} onClick={() => input.current?.click()}>
        {t('selectCsv')}
      </Button>
      {fileName && (
        <bdi dir="auto" className="import-file-name" title={fileName}>
          {fileName}
        </bdi>
      )}
      <input
        ref={input}
        type="file"
        accept=".csv,text/csv"
        hidden
        onChange={(event) => {
          const file = event.target.files?.[0];
          // Cleared so that choosing the same file again is seen as a new choice.
          event.target.value = '';
          if (file) onFile(file);
        }}
      />
      <FormField label={policyLabel} className="import-policy">
        <select value={policy} disabled={busy} onChange={(event) => onPolicy(event.target.value as ImportPolicy)}>
          {importPolicies.map((choice) => (
            <option key={choice} value={choice}>
              {t(`policy_${choice}`)}
            </option>
          ))}
        </select>
      </FormField>
      <Button
        busy={running === 'preview' || running === 'file'}
        disabled={busy || !canPreview}
        icon={<Eye aria-hidden="true" size={16} />}
        onClick={onPreview}
      >
        {t('preview')}
      </Button>
    </div>
  );
}

/** Opens the confirmation; only a preview with a row to create or update has anything to confirm. */
export function ConfirmImportButton({ rows, busy, onClick }: { rows: { action: RowAction }[]; busy: boolean; onClick(): void }) {
  const { t } = useTranslation();
  return (
    <div className="import-confirm">
      <Button disabled={busy || !hasRowsToImport(rows)} onClick={onClick}>
        {t('confirmImport')}
      </Button>
    </div>
  );
}
