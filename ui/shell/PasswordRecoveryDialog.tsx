import './recovery.css';
import { KeyRound, X } from 'lucide-react';
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { rejectionCode } from './bridge';
import { Button } from './components/Button';
import { FormField } from './components/FormField';
import { trapTab, useFocusReturn, useRefocusAfterBusy } from './focus';
import { resetPasswordWithAdmin } from './passwordRecovery';
import { PASSWORD_MAX_LENGTH, RevealablePasswordInput } from './RevealablePasswordInput';

type Route = 'user' | 'admin' | 'success';

const NAME_MAX_LENGTH = 100;
const PASSWORD_MIN_LENGTH = 10;
const FOCUSABLE = 'input, button, select, textarea, a[href]';
const TARGET_FIELD = '[name="recovery-target"]';
const ADMIN_PASSWORD_FIELD = '[name="recovery-admin-password"]';
// Where focus goes when a route is shown.
const routeFocus: Record<Route, string> = { user: TARGET_FIELD, admin: '.recovery-guidance', success: '.recovery-return' };

const characterCount = (text: string) => Array.from(text).length;
const sameName = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

export interface PasswordRecoveryDialogProps {
  /** The name typed in the sign-in form. */
  initialUsername: string;
  onClose(): void;
}

export function PasswordRecoveryDialog({ initialUsername, onClose }: PasswordRecoveryDialogProps) {
  const { t, i18n } = useTranslation();
  const panel = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const [route, setRoute] = useState<Route>('user');
  const [target, setTarget] = useState(initialUsername);
  const [adminName, setAdminName] = useState('');
  const [adminPassword, setAdminPassword] = useState('');
  const [newPassword, setNewPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [newPasswordLeft, setNewPasswordLeft] = useState(false);
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const [failureKey, setFailureKey] = useState<string | null>(null);

  useFocusReturn(true, panel, TARGET_FIELD);
  useEffect(() => {
    panel.current?.querySelector<HTMLElement>(routeFocus[route])?.focus();
  }, [route]);
  // The reset button is disabled while busy, and stays so once a failure has cleared the passwords:
  // the focus it loses goes to the administrator's password, the first to type again.
  useRefocusAfterBusy(busy, panel, ADMIN_PASSWORD_FIELD);

  const clearPasswords = () => {
    setAdminPassword('');
    setNewPassword('');
    setConfirmation('');
    setNewPasswordLeft(false);
  };

  const switchRoute = (next: Route) => {
    clearPasswords();
    setAdminName('');
    setFailureKey(null);
    setRoute(next);
  };

  const namesClash = target.trim() !== '' && adminName.trim() !== '' && sameName(target, adminName);
  const newLength = characterCount(newPassword);
  const tooShort = (newPasswordLeft || newPassword !== '') && newLength < PASSWORD_MIN_LENGTH;
  const mismatch = confirmation !== '' && confirmation !== newPassword;
  const ready =
    target.trim() !== '' &&
    adminName.trim() !== '' &&
    adminPassword !== '' &&
    newLength >= PASSWORD_MIN_LENGTH &&
    newLength <= PASSWORD_MAX_LENGTH &&
    confirmation === newPassword &&
    !sameName(target, adminName);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (running.current || !ready) return;
    running.current = true;
    setBusy(true);
    setFailureKey(null);
    try {
      await resetPasswordWithAdmin(target, adminName, adminPassword, newPassword);
      setRoute('success');
    } catch (reason) {
      const code = rejectionCode(reason);
      setFailureKey(code === 'UNAUTHORIZED' || code === 'INVALID_CREDENTIALS' ? 'recovery.invalidAdmin' : 'rework.recoveryError');
    } finally {
      clearPasswords();
      running.current = false;
      setBusy(false);
    }
  };

  return (
    <div className="dialog-backdrop">
      <div
        ref={panel}
        className="dialog recovery-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        dir={i18n.language === 'ar' ? 'rtl' : 'ltr'}
        onKeyDown={(event) => {
          if (event.key === 'Escape') {
            event.preventDefault();
            event.stopPropagation();
            if (!running.current) onClose();
          } else trapTab(event, panel.current, FOCUSABLE);
        }}
      >
        <div className="dialog-heading">
          <KeyRound aria-hidden="true" className="dialog-icon tone-neutral" size={22} />
          <h2 id={titleId}>{t(route === 'admin' ? 'recovery.adminRoute' : 'recovery.resetTitle')}</h2>
        </div>
        <button type="button" className="icon-button dialog-close" aria-label={t('common.close')} disabled={busy} onClick={onClose}>
          <X aria-hidden="true" size={16} />
        </button>

        {route !== 'success' && (
          <div className="recovery-routes">
            {(['user', 'admin'] as const).map((name) => (
              <Button
                key={name}
                variant={route === name ? 'secondary' : 'ghost'}
                aria-pressed={route === name}
                disabled={busy}
                onClick={() => switchRoute(name)}
              >
                {t(name === 'user' ? 'recovery.userRoute' : 'recovery.adminRoute')}
              </Button>
            ))}
          </div>
        )}

        {route === 'user' && (
          <form className="recovery-form" onSubmit={(event) => void submit(event)} noValidate>
            <p className="dialog-message">{t('recovery.intro')}</p>
            <ol className="recovery-sections">
              <li>
                <h3>{t('recovery.target')}</h3>
                <FormField label={t('username')} required>
                  <input
                    name="recovery-target"
                    dir="ltr"
                    maxLength={NAME_MAX_LENGTH}
                    autoComplete="off"
                    required
                    value={target}
                    onChange={(event) => setTarget(event.target.value)}
                  />
                </FormField>
              </li>
              <li>
                <h3>{t('recovery.verification')}</h3>
                <FormField label={t('rework.adminUsername')} required error={namesClash ? t('recovery.differentAdmin') : null}>
                  <input
                    name="recovery-admin"
                    dir="ltr"
                    maxLength={NAME_MAX_LENGTH}
                    autoComplete="off"
                    required
                    value={adminName}
                    onChange={(event) => setAdminName(event.target.value)}
                  />
                </FormField>
                <RevealablePasswordInput
                  name="recovery-admin-password"
                  label={t('rework.adminPassword')}
                  autoComplete="off"
                  value={adminPassword}
                  onChange={setAdminPassword}
                />
              </li>
              <li>
                <h3>{t('rework.newPassword')}</h3>
                <RevealablePasswordInput
                  name="recovery-new-password"
                  label={t('rework.newPassword')}
                  autoComplete="new-password"
                  help={t('rework.passwordHelp')}
                  error={tooShort ? t('recovery.minimum') : null}
                  value={newPassword}
                  onChange={setNewPassword}
                  onBlur={() => setNewPasswordLeft(true)}
                />
                <RevealablePasswordInput
                  name="recovery-confirmation"
                  label={t('rework.confirmPassword')}
                  autoComplete="new-password"
                  error={mismatch ? t('rework.passwordMismatch') : null}
                  value={confirmation}
                  onChange={setConfirmation}
                />
              </li>
            </ol>
            {failureKey && (
              <p className="recovery-failure" role="alert">
                {t(failureKey)}
              </p>
            )}
            <div className="dialog-actions">
              <Button submit busy={busy} disabled={!ready}>
                {t(busy ? 'recovery.resetting' : 'rework.resetPassword')}
              </Button>
            </div>
          </form>
        )}

        {route === 'admin' && (
          <>
            <div className="recovery-guidance dialog-message" tabIndex={-1}>
              <p>{t('recovery.adminIntro')}</p>
              <p>{t('recovery.adminHelp')}</p>
            </div>
            <div className="dialog-actions">
              <Button variant="outline" onClick={onClose}>
                {t('common.cancel')}
              </Button>
              <Button onClick={() => switchRoute('user')}>{t('recovery.otherAdmin')}</Button>
            </div>
          </>
        )}

        {route === 'success' && (
          <>
            <p className="dialog-message" role="status">
              {t('rework.recoverySuccess')}
            </p>
            <div className="dialog-actions">
              <Button className="recovery-return" onClick={onClose}>
                {t('recovery.return')}
              </Button>
            </div>
          </>
        )}
      </div>
    </div>
  );
}
