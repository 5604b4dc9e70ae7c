import { ChevronsLeft, ChevronsRight, X } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { trapTab, useFocusReturn } from './focus';
import { navigationGroups, pageAllowed, pageIcons, sidebarLabelKey, type PageId } from './navigation';

export interface SidebarProps {
  current: PageId;
  can(permission: string): boolean;
  collapsed: boolean;
  onCollapsedChange(collapsed: boolean): void;
  /** The narrow-window overlay is open. */
  overlayOpen: boolean;
  onCloseOverlay(): void;
  onNavigate(page: PageId): void;
}

const BUTTONS = 'button';

export function Sidebar({ current, can, collapsed, onCollapsedChange, overlayOpen, onCloseOverlay, onNavigate }: SidebarProps) {
  const { t } = useTranslation();
  const panel = useRef<HTMLElement>(null);
  useFocusReturn(overlayOpen, panel, BUTTONS);

  // The list may scroll on a short window: keep the current entry in sight.
  useEffect(() => {
    panel.current?.querySelector<HTMLElement>('[aria-current="page"]')?.scrollIntoView?.({ block: 'nearest' });
  }, [current]);

  useEffect(() => {
    if (!overlayOpen) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || document.querySelector('[aria-modal="true"]')) return;
      onCloseOverlay();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [overlayOpen, onCloseOverlay]);

  return (
    <>
      {overlayOpen && <div className="sidebar-backdrop" onClick={onCloseOverlay} />}
      <nav
        ref={panel}
        className={`sidebar${collapsed ? ' collapsed' : ''}${overlayOpen ? ' overlay-open' : ''}`}
        aria-label={t('polish.menu')}
        onKeyDown={overlayOpen ? (event) => trapTab(event, panel.current, BUTTONS) : undefined}
      >
        <div className="sidebar-brand">
          <img src="/branding/stock.svg" alt="" width={34} height={34} />
          <bdi dir="ltr" className="sidebar-brand-name">
            <strong>KORVEL</strong> <span>DEPOT ONE</span>
          </bdi>
          {overlayOpen ? (
            <button type="button" className="icon-button" aria-label={t('polish.closeMenu')} onClick={onCloseOverlay}>
              <X aria-hidden="true" size={18} />
            </button>
          ) : (
            <button
              type="button"
              className="icon-button sidebar-collapse"
              aria-label={t(collapsed ? 'polish.expand' : 'polish.collapse')}
              aria-expanded={!collapsed}
              onClick={() => onCollapsedChange(!collapsed)}
            >
              {collapsed ? <ChevronsRight aria-hidden="true" className="mirror-rtl" size={18} /> : <ChevronsLeft aria-hidden="true" className="mirror-rtl" size={18} />}
            </button>
          )}
        </div>
        {/* The pages scroll on their own under the brand when the window is short. */}
        <div className="sidebar-pages">
          {navigationGroups.map((group) => {
            const pages = group.pages.filter((page) => pageAllowed(page, can));
            if (pages.length === 0) return null;
            const GroupIcon = group.icon;
            return (
              <div key={group.key} className="sidebar-group" role="group" aria-label={t(group.key)}>
                <h2 className="sidebar-heading">
                  <GroupIcon aria-hidden="true" size={14} />
                  <span className="sidebar-text">{t(group.key)}</span>
                </h2>
                {pages.map(({ id }) => {
                  const Icon = pageIcons[id];
                  const label = t(sidebarLabelKey(id));
                  return (
                    <button
                      key={id}
                      type="button"
                      className="sidebar-link"
                      aria-current={id === current ? 'page' : undefined}
                      title={collapsed ? label : undefined}
                      onClick={() => onNavigate(id)}
                    >
                      <Icon aria-hidden="true" size={18} />
                      <span className="sidebar-text">{label}</span>
                    </button>
                  );
                })}
              </div>
            );
          })}
        </div>
      </nav>
    </>
  );
}
