import { ChevronDown, LogOut, Menu, UserCircle2 } from 'lucide-react';
import { useEffect, useId, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { labelSeparator } from '../i18n';
import { menuPages, pageAllowed, pageIcons, type PageId } from './navigation';
import type { SessionUser } from './SessionContext';
import { LanguageSwitch, ThemeSwitch } from './Switches';

export interface TopBarProps {
  user: SessionUser;
  contextKey: string;
  can(permission: string): boolean;
  dark: boolean;
  onToggleTheme(): void;
  onOpenOverlay(): void;
  menuOpen: boolean;
  onMenuOpenChange(open: boolean): void;
  onMenuPage(page: PageId): void;
  onLogout(): void;
}

export function TopBar(props: TopBarProps) {
  const { t, i18n } = useTranslation();
  const { user, can, menuOpen, onMenuOpenChange } = props;
  const menu = useRef<HTMLDivElement>(null);
  const menuButton = useRef<HTMLButtonElement>(null);
  const menuId = useId();
  const entries: PageId[] = [
    ...(can('settings.manage') ? (['settings'] as PageId[]) : []),
    ...menuPages.filter((page) => pageAllowed(page, can)).map((page) => page.id),
  ];

  useEffect(() => {
    if (menuOpen) menu.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
  }, [menuOpen]);

  return (
    <header className="top-bar">
      <button type="button" className="icon-button overlay-toggle" aria-label={t('polish.menu')} onClick={props.onOpenOverlay}>
        <Menu aria-hidden="true" size={20} />
      </button>
      <span className="top-bar-context">{t(props.contextKey)}</span>
      <div className="top-bar-actions">
        <LanguageSwitch />
        <ThemeSwitch dark={props.dark} onToggle={props.onToggleTheme} />
        <div
          className="account"
          onKeyDown={(event) => {
            if (event.key === 'Escape' && menuOpen) {
              event.stopPropagation();
              onMenuOpenChange(false);
              // The focused entry disappears with the menu; keep the keyboard user on its button.
              menuButton.current?.focus();
            }
          }}
          onBlur={(event) => {
            if (menuOpen && !event.currentTarget.contains(event.relatedTarget as Node | null)) onMenuOpenChange(false);
          }}
        >
          <button
            ref={menuButton}
            type="button"
            className="btn btn-ghost account-button"
            aria-haspopup="menu"
            aria-expanded={menuOpen}
            aria-controls={menuOpen ? menuId : undefined}
            title={t('rework.userMenu')}
            onClick={() => onMenuOpenChange(!menuOpen)}
          >
            <UserCircle2 aria-hidden="true" size={20} />
            <span className="visually-hidden">{`${t('rework.userMenu')}${labelSeparator(i18n.language)}`}</span>
            <span>{user.name}</span>
            <ChevronDown aria-hidden="true" size={16} />
          </button>
          {menuOpen && (
            <div ref={menu} id={menuId} className="account-menu" role="menu">
              <p className="account-username">
                <bdi dir="ltr">{user.username}</bdi>
              </p>
              {entries.map((page) => {
                const Icon = pageIcons[page];
                return (
                  <button key={page} type="button" role="menuitem" className="account-item" onClick={() => props.onMenuPage(page)}>
                    <Icon aria-hidden="true" size={16} />
                    {t(page)}
                  </button>
                );
              })}
              <button type="button" role="menuitem" className="account-item" onClick={props.onLogout}>
                <LogOut aria-hidden="true" className="mirror-rtl" size={16} />
                {t('logout')}
              </button>
            </div>
          )}
        </div>
      </div>
    </header>
  );
}
