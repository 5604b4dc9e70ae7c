import { AlertCircle, CheckCircle2, Info, X } from 'lucide-react';
import { createContext, useCallback, useContext, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';
import { logWarning } from './session';

export type ToastType = 'success' | 'error' | 'info';
export interface Toast {
  id: string;
  type: ToastType;
  message: string;
}

export interface Notifications {
  showToast(message: string, type?: ToastType): void;
  success(message: string): void;
  error(message: string): void;
  info(message: string): void;
}

export const TOAST_LIFETIME_MS = 4000;

const NotificationContext = createContext<Notifications | null>(null);

/** Room between the notices and the window's edge, and above them. */
const NOTICE_MARGIN = 16;
const NOTICE_GAP = 8;

/**
 * Keeps the height the notices take in the CSS variable --notice-space, so the
 * frame, the sign-in page and the dialogs leave that strip at the bottom of the
 * window free: the notices then cover nothing.
 */
function useNoticeSpace(stack: RefObject<HTMLElement | null>, shown: boolean): void {
  useLayoutEffect(() => {
    const element = stack.current;
    const root = document.documentElement;
    if (!element || !shown) {
      root.style.setProperty('--notice-space', '0px');
      return;
    }
    const reserve = () => root.style.setProperty('--notice-space', `${element.offsetHeight + NOTICE_MARGIN + NOTICE_GAP}px`);
    reserve();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(reserve);
    observer?.observe(element);
    return () => observer?.disconnect();
  });
}

function toastId(): string {
  let id = '';
  while (id.length < 7) id += Math.random().toString(36).slice(2);
  return id.slice(0, 7);
}

const missingProvider = () => logWarning('NOTIFICATION_PROVIDER_MISSING');
const fallbackNotifications: Notifications = {
  showToast: missingProvider,
  success: missingProvider,
  error: missingProvider,
  info: missingProvider,
};

export function useNotifications(): Notifications {
  return useContext(NotificationContext) ?? fallbackNotifications;
}

const icons = { success: CheckCircle2, error: AlertCircle, info: Info };

export function NotificationProvider({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const [toasts, setToasts] = useState<Toast[]>([]);
  const stack = useRef<HTMLDivElement>(null);
  useNoticeSpace(stack, toasts.length > 0);
  // The shown list, readable synchronously so two identical notices raised together show once.
  const shown = useRef<Toast[]>([]);
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());

  const remove = useCallback((id: string) => {
    const timer = timers.current.get(id);
    if (timer !== undefined) clearTimeout(timer);
    timers.current.delete(id);
    shown.current = shown.current.filter((toast) => toast.id !== id);
    setToasts(shown.current);
  }, []);

  const showToast = useCallback(
    (message: string, type: ToastType = 'info') => {
      if (shown.current.some((toast) => toast.type === type && toast.message === message)) return;
      const toast = { id: toastId(), type, message };
      shown.current = [...shown.current, toast];
      setToasts(shown.current);
      timers.current.set(toast.id, setTimeout(() => remove(toast.id), TOAST_LIFETIME_MS));
    },
    [remove],
  );

  useEffect(() => {
    const active = timers.current;
    return () => {
      active.forEach((timer) => clearTimeout(timer));
      active.clear();
    };
  }, []);

  const value = useMemo<Notifications>(
    () => ({
      showToast,
      success: (message) => showToast(message, 'success'),
      error: (message) => showToast(message, 'error'),
      info: (message) => showToast(message, 'info'),
    }),
    [showToast],
  );

  return (
    <NotificationContext.Provider value={value}>
      {children}
      <div ref={stack} className="toast-stack">
        {toasts.map((toast) => {
          const Icon = icons[toast.type];
          return (
            <div key={toast.id} className={`toast toast-${toast.type}`} role={toast.type === 'error' ? 'alert' : 'status'}>
              <Icon aria-hidden="true" className="toast-icon" size={18} />
              <span className="toast-message">{toast.message}</span>
              <button type="button" className="icon-button" aria-label={t('common.close')} onClick={() => remove(toast.id)}>
                <X aria-hidden="true" size={16} />
              </button>
            </div>
          );
        })}
      </div>
    </NotificationContext.Provider>
  );
}
