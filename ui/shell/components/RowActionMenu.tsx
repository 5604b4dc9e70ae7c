import { MoreHorizontal } from 'lucide-react';
import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';

export interface RowActionItem {
  label: string;
  onClick(): void;
  disabled?: boolean;
  danger?: boolean;
}

export const MENU_ITEM_HEIGHT = 38;
export const MENU_PADDING = 12;
export const MENU_WIDTH = 212;

export interface MenuPlacement {
  top: number;
  left: number;
}

/** Where the menu opens for a trigger: below it unless that passes the window's bottom edge. */
export function menuPlacement(
  button: { top: number; bottom: number; left: number; right: number },
  itemCount: number,
  viewport: { width: number; height: number },
  rightToLeft: boolean,
): MenuPlacement {
  const height = itemCount * MENU_ITEM_HEIGHT + MENU_PADDING;
  const below = button.bottom + 4;
  const top = Math.max(8, below + height > viewport.height ? button.top - height : below);
  const preferredLeft = rightToLeft ? button.left : button.right - MENU_WIDTH;
  const left = Math.min(Math.max(preferredLeft, 8), viewport.width - 220);
  return { top, left };
}

export function RowActionMenu({ name, items, disabled = false }: { name: string; items: RowActionItem[]; disabled?: boolean }) {
  const { t } = useTranslation();
  const trigger = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const menuId = useId();
  const [open, setOpen] = useState<{ placement: MenuPlacement; focus: 'first' | 'last' } | null>(null);
  const allDisabled = disabled || items.every((item) => item.disabled);

  const enabledItems = () => Array.from(menu.current?.querySelectorAll<HTMLButtonElement>('[role="menuitem"]:not(:disabled)') ?? []);

  const openMenu = (focus: 'first' | 'last') => {
    const button = trigger.current;
    if (!button) return;
    const rightToLeft = getComputedStyle(button).direction === 'rtl' || document.documentElement.dir === 'rtl';
    const placement = menuPlacement(button.getBoundingClientRect(), items.length, { width: window.innerWidth, height: window.innerHeight }, rightToLeft);
    setOpen({ placement, focus });
  };

  const close = (returnFocus: boolean) => {
    setOpen(null);
    if (returnFocus) trigger.current?.focus();
  };

  useEffect(() => {
    if (!open) return;
    const list = enabledItems();
    (open.focus === 'first' ? list[0] : list[list.length - 1])?.focus();
    const outside = (target: EventTarget | null) =>
      !(target instanceof Node) || (!menu.current?.contains(target) && !trigger.current?.contains(target));
    const onPointer = (event: PointerEvent | MouseEvent) => {
      if (outside(event.target)) setOpen(null);
    };
    const onScroll = (event: Event) => {
      if (!(event.target instanceof Node) || !menu.current?.contains(event.target)) setOpen(null);
    };
    const onResize = () => setOpen(null);
    document.addEventListener('pointerdown', onPointer, true);
    document.addEventListener('mousedown', onPointer, true);
    window.addEventListener('scroll', onScroll, true);
    window.addEventListener('resize', onResize);
    return () => {
      document.removeEventListener('pointerdown', onPointer, true);
      document.removeEventListener('mousedown', onPointer, true);
      window.removeEventListener('scroll', onScroll, true);
      window.removeEventListener('resize', onResize);
    };
  }, [open]);

  const onMenuKey = (event: KeyboardEvent) => {
    const list = enabledItems();
    const index = list.indexOf(document.activeElement as HTMLButtonElement);
    const moveTo = (next: number) => {
      event.preventDefault();
      list[(next + list.length) % list.length]?.focus();
    };
    if (event.key === 'ArrowDown') moveTo(index + 1);
    else if (event.key === 'ArrowUp') moveTo(index < 0 ? list.length - 1 : index - 1);
    else if (event.key === 'Home') moveTo(0);
    else if (event.key === 'End') moveTo(list.length - 1);
    else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      close(true);
    } else if (event.key === 'Tab') close(false);
  };

  const choose = (item: RowActionItem) => {
    close(true);
    item.onClick();
  };

  return (
    <>
      <button
        ref={trigger}
        type="button"
        className="btn btn-ghost row-action-trigger"
        aria-label={`${t('uxfinal.rowActions')} ${name}`}
        aria-haspopup="menu"
        aria-expanded={open ? true : false}
        aria-controls={open ? menuId : undefined}
        disabled={allDisabled}
        onClick={() => (open ? close(false) : openMenu('first'))}
        onKeyDown={(event) => {
          if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
            event.preventDefault();
            openMenu(event.key === 'ArrowDown' ? 'first' : 'last');
          }
        }}
      >
        <MoreHorizontal aria-hidden="true" size={18} />
      </button>
      {open &&
        createPortal(
          <div
            ref={menu}
            id={menuId}
            role="menu"
            className="row-action-menu"
            dir={document.documentElement.dir || undefined}
            style={{ top: open.placement.top, left: open.placement.left, width: MENU_WIDTH }}
            onKeyDown={onMenuKey}
          >
            {items.map((item) => (
              <button
                key={item.label}
                type="button"
                role="menuitem"
                tabIndex={-1}
                className={`row-action-item${item.danger ? ' danger' : ''}`}
                disabled={item.disabled}
                onClick={() => choose(item)}
              >
                {item.label}
              </button>
            ))}
          </div>,
          document.body,
        )}
    </>
  );
}
