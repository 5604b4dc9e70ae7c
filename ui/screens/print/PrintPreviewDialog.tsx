import { FileDown, Printer, X } from 'lucide-react';
import { useCallback, useEffect, useId, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorKey } from '../../i18n';
import { rejectionCode } from '../../shell/bridge';
import { Button } from '../../shell/components/Button';
import { trapTab, useRefocusAfterBusy } from '../../shell/focus';
import { useNotifications } from '../../shell/notifications';
import { onSessionTokenChange, setSessionToken } from '../../shell/session';
import { PRINT_PREVIEW_EVENT, savePdfFile, type PrintPreviewDetail } from './printDocument';
import './print.css';

// The page's frame is left out: keys pressed inside it would never reach this dialog.
const FOCUSABLE = 'button';

/**
 * The print preview: mounted once beside the application frame and opened by the
 * preview event, so any screen can use it. It shows the page the back end built
 * in a sandboxed frame and saves or prints exactly the arguments of that page.
 * It closes whenever the session changes, so the next user never sees the page.
 */
export function PrintPreviewDialog() {
  const { t } = useTranslation();
  const { success, error } = useNotifications();
  const [detail, setDetail] = useState<PrintPreviewDetail | null>(null);
  const [busy, setBusy] = useState(false);
  const [errorLine, setErrorLine] = useState('');
  const card = useRef<HTMLDivElement>(null);
  const shown = useRef<PrintPreviewDetail | null>(null);
  const returnFocus = useRef<HTMLElement | null>(null);
  // The PDF or print request in flight; a sign-out forgets it.
  const running = useRef<object | null>(null);
  // The action button last pressed: busy disables it, and the focus it loses comes back to it when the work ends.
  const pressed = useRef<HTMLElement | null>(null);
  useRefocusAfterBusy(busy, pressed);
  const headingId = useId();

  const close = useCallback(() => {
    shown.current = null;
    setDetail(null);
    const target = returnFocus.current;
    returnFocus.current = null;
    if (target && document.contains(target)) target.focus();
  }, []);

  useEffect(() => {
    const open = (event: Event) => {
      const next = (event as CustomEvent<PrintPreviewDetail | null>).detail;
      if (!next) return;
      // A second preview replaces the first; focus then goes back where it was before the first.
      const focused = next.opener ?? (document.activeElement instanceof HTMLElement ? document.activeElement : null);
      if (!card.current?.contains(focused)) returnFocus.current = focused;
      shown.current = next;
      setDetail(next);
      setErrorLine('');
    };
    window.addEventListener(PRINT_PREVIEW_EVENT, open);
    return () => window.removeEventListener(PRINT_PREVIEW_EVENT, open);
  }, []);

  useEffect(
    () =>
      onSessionTokenChange(() => {
        running.current = null;
        setBusy(false);
        close();
      }),
    [close],
  );

  useEffect(() => {
    if (detail) card.current?.querySelector<HTMLButtonElement>('.print-preview-close')?.focus();
  }, [detail]);

  // A click in the page puts the focus in its frame, where Escape and Tab would be lost
  // (the frame is sandboxed and runs no script): the dialog takes it back. The wheel still scrolls the page.
  useEffect(() => {
    if (!detail) return;
    const frame = card.current?.querySelector('iframe');
    let timer: ReturnType<typeof setTimeout> | undefined;
    const takeBack = () => {
      if (document.activeElement === frame) card.current?.focus({ preventScroll: true });
    };
    // The page's window loses the focus as the frame takes it; the check waits for the move to end.
    const takeBackSoon = () => {
      clearTimeout(timer);
      timer = setTimeout(takeBack, 0);
    };
    window.addEventListener('blur', takeBackSoon);
    frame?.addEventListener('focus', takeBackSoon);
    return () => {
      clearTimeout(timer);
      window.removeEventListener('blur', takeBackSoon);
      frame?.removeEventListener('focus', takeBackSoon);
    };
  }, [detail]);

  useEffect(() => {
    if (!detail) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        if (!busy) close();
      } else trapTab(event, card.current, FOCUSABLE);
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [detail, busy, close]);

  if (!detail) return null;

  const run = async (button: HTMLElement, action: () => Promise<string | null>) => {
    pressed.current = button;
    const mine = {};
    running.current = mine;
    setBusy(true);
    setErrorLine('');
    try {
      const notice = await action();
      if (notice && running.current === mine) success(t(notice));
    } catch (reason) {
      if (running.current !== mine) return;
      if (rejectionCode(reason) === 'UNAUTHORIZED') {
        // The session has lapsed: end it in the page too, which closes this dialog.
        error(t(errorKey('UNAUTHORIZED')));
        setSessionToken(null);
      } else if (shown.current === detail) setErrorLine(t('rework.pdfError'));
    } finally {
      if (running.current === mine) {
        running.current = null;
        setBusy(false);
      }
    }
  };

  const savePdf = (button: HTMLElement) =>
    run(button, async () => ((await savePdfFile(detail.call, detail.args, detail.filename)) ? 'rework.pdfSaved' : null));
  const print = (button: HTMLElement) =>
    run(button, async () => {
      await detail.call('commercial.print.native', detail.args);
      return 'rework.printOpened';
    });

  return (
    <div className="print-preview-overlay">
      <div ref={card} className="print-preview" role="dialog" aria-modal="true" aria-labelledby={headingId} tabIndex={-1}>
        <div className="print-preview-top">
          <h2 id={headingId}>{t('final.preview')}</h2>
          <Button
            variant="outline"
            className="print-preview-close"
            icon={<X aria-hidden="true" size={16} />}
            disabled={busy}
            onClick={close}
          >
            {t('common.close')}
          </Button>
        </div>
        <iframe className="print-preview-frame" title={t('final.preview')} srcDoc={detail.html} sandbox="" tabIndex={-1} />
        <div className="print-preview-actions">
          <Button busy={busy} icon={<FileDown aria-hidden="true" size={16} />} onClick={(event) => void savePdf(event.currentTarget)}>
            {t('rework.pdf')}
          </Button>
          <Button variant="secondary" disabled={busy} icon={<Printer aria-hidden="true" size={16} />} onClick={(event) => void print(event.currentTarget)}>
            {t('rework.print')}
          </Button>
        </div>
        {errorLine && (
          <p className="print-preview-error" role="alert">
            {errorLine}
          </p>
        )}
      </div>
    </div>
  );
}
