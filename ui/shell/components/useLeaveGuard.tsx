import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useSession } from '../SessionContext';
import { ConfirmDialog } from './ConfirmDialog';

const FORM_FIELD = 'input, select, textarea';

export interface DiscardChangesDialogProps {
  open: boolean;
  /** What would be lost; the general sentence by default. */
  messageKey?: string;
  onConfirm(): void;
  onCancel(): void;
}

/** The question asked before unsaved changes are thrown away. */
export function DiscardChangesDialog({ open, messageKey = 'workflow.discard.message', onConfirm, onCancel }: DiscardChangesDialogProps) {
  const { t } = useTranslation();
  return (
    <ConfirmDialog
      open={open}
      variant="warning"
      title={t('workflow.discard.title')}
      message={t(messageKey)}
      cancelText={t('workflow.continue')}
      confirmText={t('workflow.discard')}
      onConfirm={onConfirm}
      onCancel={onCancel}
    />
  );
}

/**
 * Remembers the last form field the user was in (outside dialogs); the returned
 * function puts the focus back there once a question about leaving is answered "stay".
 */
function useReturnToField(): () => void {
  const lastField = useRef<HTMLElement | null>(null);

  useEffect(() => {
    const remember = (event: FocusEvent) => {
      const target = event.target;
      if (target instanceof HTMLElement && target.matches(FORM_FIELD) && !target.closest('[role="dialog"]'))
        lastField.current = target;
    };
    document.addEventListener('focusin', remember);
    return () => document.removeEventListener('focusin', remember);
  }, []);

  return useCallback(() => {
    const field = lastField.current;
    // After the dialog has returned focus to its opener, put the user back in their field.
    setTimeout(() => {
      if (field && document.contains(field)) field.focus();
    }, 0);
  }, []);
}

/**
 * A screen's own way out (its back or cancel button): asks first while there
 * are unsaved changes, else leaves at once. Render the returned dialog in the screen.
 */
export function useLeaveQuestion(unsaved: boolean, leave: () => void): [ask: () => void, dialog: ReactNode] {
  const [asking, setAsking] = useState(false);
  const returnToField = useReturnToField();
  const dialog = (
    <DiscardChangesDialog
      open={asking}
      onConfirm={() => {
        setAsking(false);
        leave();
      }}
      onCancel={() => {
        setAsking(false);
        returnToField();
      }}
    />
  );
  return [() => (unsaved ? setAsking(true) : leave()), dialog];
}

/**
 * Guards navigation away from a form: dropped while busy, asked about while there
 * are unsaved changes. The window's close button is never dropped: pressed while
 * busy, it waits for the request to settle (or for the form to go away), and
 * pressed again meanwhile it closes at once, as the request may never settle.
 * Render the returned dialog in the screen.
 */
export function useLeaveGuard(unsaved: boolean, busy: boolean): ReactNode {
  const { setNavigationGuard } = useSession();
  const state = useRef({ unsaved, busy });
  state.current = { unsaved, busy };
  const [held, setHeld] = useState<(() => void) | null>(null);
  const heldClose = useRef<(() => void) | null>(null);
  const returnToField = useReturnToField();

  const leave = useCallback((proceed: () => void) => {
    if (state.current.unsaved) setHeld(() => proceed);
    else proceed();
  }, []);

  useEffect(() => {
    setNavigationGuard((proceed, closingWindow = false) => {
      if (!state.current.busy) leave(proceed);
      else if (!closingWindow) return;
      else if (heldClose.current) {
        heldClose.current = null;
        proceed();
      } else heldClose.current = proceed;
    });
    return () => {
      setNavigationGuard(null);
      // The form went away with its request (saved, say): nothing is left to ask about.
      const close = heldClose.current;
      heldClose.current = null;
      close?.();
    };
  }, [setNavigationGuard, leave]);

  useEffect(() => {
    if (busy || !heldClose.current) return;
    const close = heldClose.current;
    heldClose.current = null;
    leave(close);
  }, [busy, leave]);

  return (
    <DiscardChangesDialog
      open={held !== null}
      onConfirm={() => {
        const proceed = held;
        setHeld(null);
        proceed?.();
      }}
      onCancel={() => {
        setHeld(null);
        returnToField();
      }}
    />
  );
}
