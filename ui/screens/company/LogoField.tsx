import { ImagePlus, Trash2 } from 'lucide-react';
import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../shell/components/Button';
import { LOGO_TYPES } from './readLogoFile';

export interface LogoFieldProps {
  logo: string | undefined;
  disabled: boolean;
  onPick(file: File): void;
  onRemove(): void;
}

export function LogoField({ logo, disabled, onPick, onRemove }: LogoFieldProps) {
  const { t } = useTranslation();
  const input = useRef<HTMLInputElement>(null);
  return (
    <div className="logo-field">
      <input
        ref={input}
        type="file"
        hidden
        accept={LOGO_TYPES.join(',')}
        disabled={disabled}
        data-testid="logo-input"
        onChange={(event) => {
          const file = event.target.files?.[0];
          // Cleared so the same file can be chosen again after a refusal.
          event.target.value = '';
          if (file) onPick(file);
        }}
      />
      <Button variant="outline" disabled={disabled} icon={<ImagePlus aria-hidden="true" size={16} />} onClick={() => input.current?.click()}>
        {t('final.logo')}
      </Button>
      <p className="form-help">{t('final.logoHint')}</p>
      {logo && (
        <div className="logo-current">
          <img className="logo-thumbnail" src={logo} alt={t('final.logo')} />
          <Button variant="ghost" disabled={disabled} icon={<Trash2 aria-hidden="true" size={16} />} onClick={onRemove}>
            {t('final.removeLogo')}
          </Button>
        </div>
      )}
    </div>
  );
}
