import { CheckCircle2, Eye, EyeOff, MapPin, ShieldCheck, Warehouse } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from './components/Button';
import { FormField } from './components/FormField';
import { PasswordRecoveryDialog } from './PasswordRecoveryDialog';
import { LanguageSwitch, ThemeSwitch } from './Switches';

export interface AppInfo {
  initialized: boolean;
  name: string;
  productId: string;
  version: string;
}

export interface LoginForm {
  username: string;
  name: string;
  password: string;
}

export interface LoginPageProps {
  info: AppInfo | null;
  infoFailed: boolean;
  onRetryInfo(): void;
  form: LoginForm;
  onFormChange(form: LoginForm): void;
  showPassword: boolean;
  onShowPasswordChange(show: boolean): void;
  passwordError: string | null;
  submitting: boolean;
  onSubmit(): void;
  dark: boolean;
  onToggleTheme(): void;
}

const benefits = [
  { key: 'rework.benefit1', icon: Warehouse },
  { key: 'rework.benefit2', icon: CheckCircle2 },
  { key: 'rework.benefit3', icon: ShieldCheck },
];

function BrandPanel() {
  const { t } = useTranslation();
  return (
    <aside className="login-brand">
      <div className="login-brand-name">
        <img src="/branding/stock.svg" alt="" width={40} height={40} />
        <bdi dir="ltr">
          Korvel <span className="brand-accent">Depot One</span>
        </bdi>
      </div>
      <h1>{t('rework.brandSubtitle')}</h1>
      <p className="login-region">
        <MapPin aria-hidden="true" size={16} />
        {t('rework.region')}
      </p>
      <ul className="login-benefits">
        {benefits.map(({ key, icon: Icon }) => (
          <li key={key}>
            <Icon aria-hidden="true" size={18} />
            {t(key)}
          </li>
        ))}
      </ul>
      <p className="login-foot">
        <bdi dir="ltr">Korvel Depot One · v1.0.0</bdi>
      </p>
    </aside>
  );
}

export function LoginPage(props: LoginPageProps) {
  const { t } = useTranslation();
  const { info, infoFailed, onRetryInfo, form, onFormChange, showPassword, onShowPasswordChange, passwordError, submitting, onSubmit } = props;
  const firstRun = info !== null && !info.initialized;
  const [recoveryOpen, setRecoveryOpen] = useState(false);
  const set = (field: keyof LoginForm) => (event: { target: { value: string } }) =>
    onFormChange({ ...form, [field]: event.target.value });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!submitting) onSubmit();
  };

  return (
    <div className="login-page">
      <BrandPanel />
      <main className="login-panel">
        <div className="login-switches">
          <LanguageSwitch />
          <ThemeSwitch dark={props.dark} onToggle={props.onToggleTheme} />
        </div>
        {info === null ? (
          infoFailed ? (
            <div className="login-unavailable">
              <p role="alert">{t('nativeOnly')}</p>
              <Button variant="outline" onClick={onRetryInfo}>
                {t('ux.retry')}
              </Button>
            </div>
          ) : (
            <p role="status">{t('common.loading')}</p>
          )
        ) : (
          <form className="login-form" onSubmit={submit} noValidate={false}>
            <h2>{t(firstRun ? 'setup' : 'rework.welcome')}</h2>
            <p className="login-subtitle">{t('rework.loginSubtitle')}</p>
            {firstRun && (
              <FormField label={t('name')} required>
                <input name="name" autoComplete="name" required value={form.name} onChange={set('name')} />
              </FormField>
            )}
            <FormField label={t('username')} required>
              <input name="username" dir="ltr" autoComplete="username" required value={form.username} onChange={set('username')} />
            </FormField>
            <FormField label={t('password')} required help={t('rework.passwordHelp')} error={passwordError}>
              <input
                name="password"
                dir="ltr"
                type={showPassword ? 'text' : 'password'}
                autoComplete={firstRun ? 'new-password' : 'current-password'}
                required
                value={form.password}
                onChange={set('password')}
              />
            </FormField>
            <div className="login-options">
              <Button
                variant="ghost"
                aria-pressed={showPassword}
                icon={showPassword ? <EyeOff aria-hidden="true" size={16} /> : <Eye aria-hidden="true" size={16} />}
                onClick={() => onShowPasswordChange(!showPassword)}
              >
                {t(showPassword ? 'rework.hidePassword' : 'rework.showPassword')}
              </Button>
              {!firstRun && (
                <Button variant="ghost" onClick={() => setRecoveryOpen(true)}>
                  {t('rework.forgot')}
                </Button>
              )}
            </div>
            <Button submit busy={submitting} className="login-submit">
              {t(firstRun ? 'setup' : 'signIn')}
            </Button>
          </form>
        )}
      </main>
      {recoveryOpen && <PasswordRecoveryDialog initialUsername={form.username} onClose={() => setRecoveryOpen(false)} />}
    </div>
  );
}
