// Test support: a signed-in session around a screen, with the real call layer
// (answered by fakeBridge) and the real notices.
import { useMemo, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useNotifications } from './notifications';
import { callOperation } from './session';
import { SessionContext, useFail, type SessionContextValue } from './SessionContext';

export function TestSession({ permissions, children }: { permissions: string[]; children: ReactNode }) {
  const { t } = useTranslation();
  const { success } = useNotifications();
  const fail = useFail(() => {});
  const value = useMemo<SessionContextValue>(
    () => ({
      user: { id: 'u1', name: 'Amina', username: 'amina', role_id: 'admin', permissions },
      can: (permission) => permissions.includes(permission),
      call: callOperation,
      setNavigationGuard: () => {},
      fail,
      done: (key = 'saved') => success(t(key)),
    }),
    [permissions, fail, success, t],
  );
  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}
