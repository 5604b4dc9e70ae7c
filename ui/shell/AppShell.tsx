import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { LoginPage, type AppInfo, type LoginForm } from './LoginPage';
import { firstPermittedPage, groupOf, pageAllowed, remountOnReselect, type PageId } from './navigation';
import { useNotifications } from './notifications';
import { applyLanguage, PREFERENCES_EVENT, storedDarkTheme, storeLanguage, storeTheme } from './preferences';
import { PageContent } from './PageContent';
import { invokeCommand } from './bridge';
import { signingOutOwnAccount } from './ownAccount';
import { callOperation, currentSession, isCurrentSession, logOutOf, onSessionTokenChange, sessionCall, setSessionToken, type Session } from './session';
import { SessionContext, useFail, type NavigationGuard, type SessionContextValue, type SessionUser } from './SessionContext';
import { Sidebar } from './Sidebar';
import { TopBar } from './TopBar';

const MIN_PASSWORD_BYTES = 10;
const MAX_PASSWORD_BYTES = 1024;
const NARROW_WIDTH = 900;
/** The window shell raises this before its window closes, and closes it with WINDOW_CLOSE once the page agrees (BRIDGE.md). */
export const CLOSE_REQUEST_EVENT = 'depotone.closeRequest';
const WINDOW_CLOSE = 'window_close';

interface LoginReply {
  token: string;
  user: SessionUser;
}

/** The signed-in user and the session that their screens' calls belong to. */
interface SignedIn {
  session: Session;
  user: SessionUser;
}

const emptyForm: LoginForm = { username: '', name: '', password: '' };

/** The back end measures passwords in UTF-8 bytes; five Arabic letters are ten bytes. */
export function passwordLengthOk(password: string): boolean {
  const bytes = new TextEncoder().encode(password.trim()).length;
  return bytes >= MIN_PASSWORD_BYTES && bytes <= MAX_PASSWORD_BYTES;
}

const isNarrow = () => window.innerWidth <= NARROW_WIDTH;

export function AppShell() {
  const { t, i18n } = useTranslation();
  const { success, info: inform } = useNotifications();
  const [info, setInfo] = useState<AppInfo | null>(null);
  const [infoFailed, setInfoFailed] = useState(false);
  const [signedIn, setSignedIn] = useState<SignedIn | null>(null);
  const user = signedIn?.user ?? null;
  const [page, setPage] = useState<PageId>('dashboard');
  const [remount, setRemount] = useState(0);
  const [params, setParams] = useState<Record<string, unknown>>({});
  const guard = useRef<NavigationGuard | null>(null);
  const [overlayOpen, setOverlayOpen] = useState(false);
  const [collapsed, setCollapsed] = useState(false);
  const [menuOpen, setMenuOpen] = useState(false);
  const [form, setForm] = useState<LoginForm>(emptyForm);
  const [showPassword, setShowPassword] = useState(false);
  const [passwordError, setPasswordError] = useState<string | null>(null);
  const [submitting, setSubmitting] = useState(false);
  const [dark, setDark] = useState(storedDarkTheme);

  const loadInfo = useCallback(async () => {
    try {
      const reply = await callOperation<AppInfo>('app.info');
      setInfo(reply);
      setInfoFailed(false);
    } catch {
      setInfoFailed(true);
    }
  }, []);

  useEffect(() => {
    void loadInfo();
  }, [loadInfo]);

  useEffect(() => {
    applyLanguage(i18n.language);
    storeLanguage(i18n.language === 'ar' ? 'ar' : 'fr');
  }, [i18n.language]);

  useEffect(() => {
    document.documentElement.classList.toggle('dark', dark);
  }, [dark]);

  useEffect(() => {
    const reread = () => setDark(storedDarkTheme());
    window.addEventListener(PREFERENCES_EVENT, reread);
    return () => window.removeEventListener(PREFERENCES_EVENT, reread);
  }, []);

  useEffect(() => {
    const onResize = () => {
      if (!isNarrow()) setOverlayOpen(false);
    };
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);

  const toggleTheme = () => {
    storeTheme(!dark);
    setDark(!dark);
  };

  const signOutLocally = useCallback(() => {
    setSessionToken(null);
    setSignedIn(null);
    setMenuOpen(false);
    setForm((current) => ({ ...current, password: '' }));
  }, []);

  // A session ended outside the frame (the print preview found it lapsed) ends it here too.
  useEffect(
    () =>
      onSessionTokenChange((token) => {
        if (token === null) signOutLocally();
      }),
    [signOutLocally],
  );

  const fail = useFail(signOutLocally);

  // The engine ended the session on purpose: the sign-in page says why, nothing expired.
  const signOutAfterOwnAccountChange = useCallback(() => {
    signOutLocally();
    inform(i18n.t('session.accountChanged'));
  }, [signOutLocally, inform, i18n]);

  const submit = async () => {
    const firstRun = info !== null && !info.initialized;
    if (firstRun && !passwordLengthOk(form.password)) {
      setPasswordError(t('recovery.minimum'));
      return;
    }
    setPasswordError(null);
    setSubmitting(true);
    try {
      if (firstRun) {
        try {
          await callOperation('auth.setup', { username: form.username, name: form.name, password: form.password });
        } finally {
          // Also after a refusal (already initialised elsewhere), so the page leaves the first-run form.
          await loadInfo();
        }
      }
      const reply = await callOperation<LoginReply>('auth.login', { username: form.username, name: form.name, password: form.password });
      setSessionToken(reply.token);
      // The frame appears on the landing page, so a page the user picks from then on stays.
      setSignedIn({ session: currentSession(), user: reply.user });
      const landing = firstPermittedPage(reply.user.permissions);
      if (landing) {
        setParams({});
        setPage(landing);
      }
      setForm((current) => ({ ...current, password: '' }));
    } catch (reason) {
      fail(reason);
      return;
    } finally {
      setSubmitting(false);
    }
    // Asked once the form is done with: its answer never comes when this session ends first.
    await loadInfo();
  };

  const setNavigationGuard = useCallback((next: NavigationGuard | null) => {
    guard.current = next;
  }, []);

  const throughGuard = (action: () => void) => {
    if (guard.current) guard.current(action);
    else action();
  };

  // Closing the window leaves the page too: a registered guard is asked first, and the window closes once it agrees.
  useEffect(() => {
    const onCloseRequest = (event: Event) => {
      const asked = guard.current;
      if (!asked) return;
      event.preventDefault();
      asked(() => void invokeCommand(WINDOW_CLOSE, {}).catch(fail), true);
    };
    window.addEventListener(CLOSE_REQUEST_EVENT, onCloseRequest);
    return () => window.removeEventListener(CLOSE_REQUEST_EVENT, onCloseRequest);
  }, [fail]);

  // Kept apart from the value below, so that screens keep their call when only the language changes.
  const call = useMemo(
    () => (signedIn ? signingOutOwnAccount(sessionCall(signedIn.session), signedIn.user.id, signOutAfterOwnAccountChange) : null),
    [signedIn, signOutAfterOwnAccountChange],
  );

  const session = useMemo<SessionContextValue | null>(() => {
    if (!signedIn || !call) return null;
    // Nothing of an ended session speaks in the next one.
    const live = () => isCurrentSession(signedIn.session);
    return {
      user: signedIn.user,
      can: (permission) => signedIn.user.permissions.includes(permission),
      call,
      setNavigationGuard,
      fail: (reason) => {
        if (live()) fail(reason);
      },
      done: (key = 'saved') => {
        if (live()) success(t(key));
      },
    };
  }, [signedIn, call, setNavigationGuard, fail, success, t]);

  if (!info || !user || !session) {
    return (
      <LoginPage
        info={info}
        infoFailed={infoFailed}
        onRetryInfo={() => void loadInfo()}
        form={form}
        onFormChange={(next) => {
          setForm(next);
          if (next.password !== form.password) setPasswordError(null);
        }}
        showPassword={showPassword}
        onShowPasswordChange={setShowPassword}
        passwordError={passwordError}
        submitting={submitting}
        onSubmit={() => void submit()}
        dark={dark}
        onToggleTheme={toggleTheme}
      />
    );
  }

  const navigateFromSidebar = (target: PageId) => {
    setOverlayOpen(false);
    throughGuard(() => {
      setParams({});
      if (target === page && remountOnReselect.includes(target)) setRemount((count) => count + 1);
      setPage(target);
    });
  };

  const navigateFromMenu = (target: PageId) => {
    setMenuOpen(false);
    throughGuard(() => {
      if (target === 'documents' || target === 'audit') setParams({});
      setPage(target);
    });
  };

  const logout = () => {
    setMenuOpen(false);
    throughGuard(() => {
      // The session ends in the page first, so that nothing of it goes out
      // once the engine has let its token go; the engine is told afterwards.
      const ended = currentSession();
      signOutLocally();
      logOutOf(ended).catch(fail);
    });
  };

  return (
    <SessionContext.Provider value={session}>
      <div className={`app-frame${collapsed ? ' sidebar-collapsed' : ''}`}>
        <a className="skip-link" href="#main-content">
          {t('polish.skip')}
        </a>
        <Sidebar
          current={page}
          can={session.can}
          collapsed={collapsed}
          onCollapsedChange={setCollapsed}
          overlayOpen={overlayOpen}
          onCloseOverlay={() => setOverlayOpen(false)}
          onNavigate={navigateFromSidebar}
        />
        <div className="app-main">
          <TopBar
            user={user}
            contextKey={groupOf(page)?.key ?? 'uxfinal.context'}
            can={session.can}
            dark={dark}
            onToggleTheme={toggleTheme}
            onOpenOverlay={() => setOverlayOpen(true)}
            menuOpen={menuOpen}
            onMenuOpenChange={setMenuOpen}
            onMenuPage={navigateFromMenu}
            onLogout={logout}
          />
          <PageContent
            page={page}
            permitted={pageAllowed(page, session.can)}
            remount={remount}
            params={params}
            navigate={(target, nextParams = {}) => {
              setParams(nextParams);
              setPage(target);
            }}
            signOutLocally={signOutLocally}
          />
        </div>
      </div>
    </SessionContext.Provider>
  );
}
