import { useEffect, useRef, useState, type ReactNode } from 'react';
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
 * A screen's own way out (its back or cancel button): asks first while there
 * are unsaved changes, else leaves at once. Render the returned dialog in the screen.
 */
export function useLeaveQuestion(unsaved: boolean, leave: () => void): [ask: () => void, dialog: ReactNode] {
  const [asking, setAsking] = useState(false);
  const dialog = (
    <DiscardChangesDialog
      open={asking}
      onConfirm={() => {
        setAsking(false);
        leave();
      }}
      onCancel={() => setAsking(false)}
    />
  );
  return [() => (unsaved ? setAsking(true) : leave()), dialog];
}

/**
 * Guards navigation away from a form: dropped while busy, asked about while there
 * are unsaved changes. Render the returned dialog in the screen.
 */
export function useLeaveGuard(unsaved: boolean, busy: boolean): ReactNode {
  const { setNavigationGuard } = useSession();
  const state = useRef({ unsaved, busy });
  state.current = { unsaved, busy };
  const lastField = useRef<HTMLElement | null>(null);
  const [held, setHeld] = useState<(() => void) | null>(null);

  useEffect(() => {
    const remember = (event: FocusEvent) => {
      const target = event.target;
      if (target instanceof HTMLElement && target.matches(FORM_FIELD) && !target.closest('[role="dialog"]'))
        lastField.current = target;
    };
    document.addEventListener('focusin', remember);
    return () => document.removeEventListener('focusin', remember);
  }, []);

  useEffect(() => {
    setNavigationGuard((proceed) => {
      if (state.current.busy) return;
      if (state.current.unsaved) setHeld(() => proceed);
      else proceed();
    });
    return () => setNavigationGuard(null);
  }, [setNavigationGuard]);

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
        const field = lastField.current;
        // After the dialog has returned focus to its opener, put the user back in their field.
        setTimeout(() => {
          if (field && document.contains(field)) field.focus();
        }, 0);
      }}
    />
  );
}
