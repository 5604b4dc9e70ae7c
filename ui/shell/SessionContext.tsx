import { createContext, useCallback, useContext } from 'react';
import { useTranslation } from 'react-i18next';
import { useNotifications } from './notifications';
import { rejectionCode, type CallOperation } from './session';

export interface SessionUser {
  id: string;
  name: string;
  username: string;
  role_id: string;
  permissions: string[];
}

/** Called with each navigation the frame is about to make; it runs `proceed` now, later or never. */
export type NavigationGuard = (proceed: () => void) => void;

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

// The password rule answers with a sentence rather than a code; it has a text of its own.
const sentenceKeys: Record<string, string> = {
  'Password must contain at least 10 characters.': 'recovery.minimum',
};

/** The translation key and fallback used to show a failure code. */
export function failureText(t: (key: string, options?: { defaultValue: string }) => string, code: string): string {
  const generic = t('common.errorOccurred');
  const sentenceKey = sentenceKeys[code];
  if (sentenceKey) return t(sentenceKey, { defaultValue: generic });
  if (!code) return generic;
  return t(`error.${code}`, { defaultValue: generic });
}

/** `fail`: shows a failure as an error notice; UNAUTHORIZED also ends the session locally. */
export function useFail(signOut: () => void): (reason: unknown) => void {
  const { t } = useTranslation();
  const { error } = useNotifications();
  return useCallback(
    (reason: unknown) => {
      const code = rejectionCode(reason);
      error(failureText(t, code));
      if (code === 'UNAUTHORIZED') signOut();
    },
    [t, error, signOut],
  );
}
