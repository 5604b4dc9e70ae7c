import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { FormField } from '../../shell/components/FormField';

interface Props {
  busy: boolean;
  /** Runs the scan of a trimmed, non-empty code; the field has been cleared. */
  onScan(code: string): Promise<void>;
  /** Told when the field starts or stops holding text (the form's unsaved-changes flag counts it). */
  onHoldsText(holdsText: boolean): void;
}

/**
 * The scanner field keeps its text to itself: a scanner types a whole code
 * key by key, and no key renders the form or its lines again.
 */
export function ScannerField({ busy, onScan, onHoldsText }: Props) {
  const { t } = useTranslation();
  const [text, setText] = useState('');
  const field = useRef<HTMLInputElement>(null);

  const change = (next: string) => {
    if ((next === '') !== (text === '')) onHoldsText(next !== '');
    setText(next);
  };

  const scan = async () => {
    const code = text.trim();
    if (code === '' || busy) return;
    change('');
    await onScan(code);
    field.current?.focus();
  };

  return (
    <FormField label={t('scan')}>
      <input
        ref={field}
        name="scan"
        placeholder={t('scan')}
        value={text}
        onChange={(event) => change(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== 'Enter') return;
          event.preventDefault();
          void scan();
        }}
      />
    </FormField>
  );
}
