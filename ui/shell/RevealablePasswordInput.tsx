import { Eye, EyeOff } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { FormField } from './components/FormField';

export const PASSWORD_MAX_LENGTH = 1024;

export interface RevealablePasswordInputProps {
  name: string;
  label: string;
  value: string;
  onChange(value: string): void;
  onBlur?(): void;
  /** "off" for a password that proves who is acting, "new-password" for one being chosen. */
  autoComplete: 'off' | 'new-password';
  help?: string | null;
  error?: string | null;
}

export function RevealablePasswordInput({ name, label, value, onChange, onBlur, autoComplete, help, error }: RevealablePasswordInputProps) {
  const { t } = useTranslation();
  const [shown, setShown] = useState(false);
  const toggleText = `${t(shown ? 'rework.hidePassword' : 'rework.showPassword')} — ${label}`;
  return (
    <div className="revealable-password">
      <FormField label={label} required help={help} error={error}>
        <input
          name={name}
          dir="ltr"
          type={shown ? 'text' : 'password'}
          autoComplete={autoComplete}
          maxLength={PASSWORD_MAX_LENGTH}
          required
          value={value}
          onBlur={onBlur}
          onChange={(event) => {
            // An emptied field starts hidden again.
            if (event.target.value === '') setShown(false);
            onChange(event.target.value);
          }}
        />
      </FormField>
      <button
        type="button"
        className="btn btn-ghost icon-only reveal-toggle"
        aria-label={toggleText}
        title={toggleText}
        aria-pressed={shown}
        onClick={() => setShown(!shown)}
      >
        {shown ? <EyeOff aria-hidden="true" size={16} /> : <Eye aria-hidden="true" size={16} />}
      </button>
    </div>
  );
}
