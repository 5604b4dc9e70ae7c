import { Moon, Sun } from 'lucide-react';
import { useTranslation } from 'react-i18next';

/** Shows the other language's name; a click switches to it. */
export function LanguageSwitch() {
  const { t, i18n } = useTranslation();
  const arabic = i18n.language === 'ar';
  return (
    <button
      type="button"
      className="btn btn-ghost language-switch"
      title={t('language')}
      lang={arabic ? 'fr' : 'ar'}
      onClick={() => void i18n.changeLanguage(arabic ? 'fr' : 'ar')}
    >
      {arabic ? 'FR' : 'العربية'}
    </button>
  );
}

export function ThemeSwitch({ dark, onToggle }: { dark: boolean; onToggle(): void }) {
  const { t } = useTranslation();
  return (
    <button
      type="button"
      className="btn btn-ghost icon-only"
      aria-label={t('theme')}
      title={t(dark ? 'final.light' : 'final.dark')}
      aria-pressed={dark}
      onClick={onToggle}
    >
      {dark ? <Sun aria-hidden="true" size={18} /> : <Moon aria-hidden="true" size={18} />}
    </button>
  );
}
