import { AlertCircle, CheckCircle2, Info, X } from 'lucide-react';
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type CSSProperties, type ReactNode } from 'react';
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
/** Lends the provider the element whose place the notices take (the top bar's free middle). */
const NoticeAreaContext = createContext<(area: HTMLElement | null) => void>(() => {});

/**
 * An empty stretch of the frame that holds no action: the notices are drawn
 * over it, so they never hide a button. Without one (the sign-in page) they
 * keep their own place at the top of the window.
 */
export function NoticeArea() {
  return <div ref={useContext(NoticeAreaContext)} className="notice-area" aria-hidden="true" />;
}

/** The fixed place of the notices over the lent area, kept up to date as the frame resizes. */
function useAreaPlacement(area: HTMLElement | null, shown: boolean): CSSProperties | undefined {
  const [placement, setPlacement] = useState<CSSProperties>();
  useEffect(() => {
    if (!area || !shown) return;
    const place = () => {
      const box = area.getBoundingClientRect();
      setPlacement({ top: box.top + 8, bottom: 'auto', left: box.left, right: 'auto', width: box.width });
    };
    place();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(place);
    observer?.observe(area);
    window.addEventListener('resize', place);
    return () => {
      observer?.disconnect();
      window.removeEventListener('resize', place);
    };
  }, [area, shown]);
  return area ? placement : undefined;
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
  const [area, setArea] = useState<HTMLElement | null>(null);
  const placement = useAreaPlacement(area, toasts.length > 0);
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
      <NoticeAreaContext.Provider value={setArea}>{children}</NoticeAreaContext.Provider>
      <div className={`toast-stack${placement ? ' toast-stack-placed' : ''}`} style={placement}>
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
