import { Eye, FileDown, Printer } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../shell/components/Button';
import { useSession } from '../../shell/SessionContext';
import { printDocument, type PrintCell, type PrintColumnKind, type PrintMode } from './printDocument';
import './print.css';

/** What a screen prints: its table with a title, detail lines and the suggested file name. */
export interface PrintTable {
  title: string;
  headers: string[];
  rows: PrintCell[][];
  /** What each column holds, which decides how its printed cells break and align. */
  columnKinds: PrintColumnKind[];
  details: string[];
  fileName: string;
}

export interface PrintActionsProps {
  /** Builds the table when an action starts (it may ask the back end first). */
  table(): PrintTable | Promise<PrintTable>;
  disabled?: boolean;
}

const actions: { mode: PrintMode; key: string; Icon: typeof Eye }[] = [
  { mode: 'preview', key: 'rework.preview', Icon: Eye },
  { mode: 'pdf', key: 'rework.pdf', Icon: FileDown },
  { mode: 'print', key: 'rework.print', Icon: Printer },
];

const doneNotice: Record<PrintMode, (written: boolean) => string | null> = {
  preview: () => null,
  pdf: (written) => (written ? 'rework.pdfSaved' : null),
  print: () => 'rework.printOpened',
};

/** The preview, PDF and print buttons of a screen; failures go to the session's notices. */
export function PrintActions({ table, disabled = false }: PrintActionsProps) {
  const { t, i18n } = useTranslation();
  const { call, fail, done } = useSession();
  const [busy, setBusy] = useState<PrintMode | null>(null);

  const start = async (mode: PrintMode, button: HTMLElement) => {
    setBusy(mode);
    try {
      const { title, headers, rows, columnKinds, details, fileName } = await table();
      const written = await printDocument(call, title, headers, rows, i18n.language, details, fileName, mode, button, columnKinds);
      const notice = doneNotice[mode](written);
      if (notice) done(notice);
    } catch (reason) {
      fail(reason);
    } finally {
      setBusy(null);
    }
  };

  return (
    <>
      {actions.map(({ mode, key, Icon }) => (
        <Button
          key={mode}
          variant="outline"
          busy={busy === mode}
          disabled={disabled || busy !== null}
          icon={<Icon aria-hidden="true" size={16} />}
          onClick={(event) => void start(mode, event.currentTarget)}
        >
          {t(key)}
        </Button>
      ))}
    </>
  );
}
