import { createContext, useCallback, useContext } from 'react';
import { useTranslation } from 'react-i18next';
import { errorKey } from '../i18n';
import { useNotifications } from './notifications';
import { rejectionCode, type CallOperation } from './session';

export interface SessionUser {
  id: string;
  name: string;
  username: string;
  role_id: string;
  permissions: string[];
}

/**
 * Called with each navigation the frame is about to make; it runs `proceed` now, later or never.
 * `closingWindow` marks the window's close button, which a busy form keeps instead of dropping.
 */
export type NavigationGuard = (proceed: () => void, closingWindow?: boolean) => void;

export interface SessionContextValue {
  user: SessionUser;
  can(permission: string): boolean;
  call: CallOperation;
  setNavigationGuard(guard: NavigationGuard | null): void;
  fail(reason: unknown): void;
  done(key?: string): void;
}

export const SessionContext = createContext<SessionContextValue | null>(null);

export function useSession(): SessionContextValue {
  const session = useContext(SessionContext);
  if (!session) throw new Error('Missing Depot One session');
  return session;
}

/** `fail`: shows a failure as an error notice; UNAUTHORIZED also ends the session locally. */
export function useFail(signOut: () => void): (reason: unknown) => void {
  const { t } = useTranslation();
  const { error } = useNotifications();
  return useCallback(
    (reason: unknown) => {
      const code = rejectionCode(reason);
      error(t(errorKey(code)));
      if (code === 'UNAUTHORIZED') signOut();
    },
    [t, error, signOut],
  );
}
