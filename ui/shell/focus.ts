import { useEffect, useRef, type KeyboardEvent as ReactKeyboardEvent, type RefObject } from 'react';

const VISIBLE = (element: HTMLElement) => !element.hidden && element.getAttribute('aria-hidden') !== 'true';

export function focusableWithin(container: HTMLElement | null, selector: string): HTMLElement[] {
  if (!container) return [];
  return Array.from(container.querySelectorAll<HTMLElement>(selector)).filter(
    (element) => !(element as HTMLButtonElement).disabled && VISIBLE(element),
  );
}

/** Keeps Tab and Shift+Tab cycling within the container's matching elements. */
export function trapTab(event: ReactKeyboardEvent | KeyboardEvent, container: HTMLElement | null, selector: string): void {
  if (event.key !== 'Tab') return;
  const items = focusableWithin(container, selector);
  if (items.length === 0) {
    event.preventDefault();
    return;
  }
  const index = items.indexOf(document.activeElement as HTMLElement);
  const next = event.shiftKey ? (index <= 0 ? items.length - 1 : index - 1) : index === items.length - 1 ? 0 : index + 1;
  event.preventDefault();
  items[next].focus();
}

/**
 * While `active`, focuses the first matching element of the container; when it ends,
 * focus returns to whatever held it before.
 */
export function useFocusReturn(active: boolean, container: RefObject<HTMLElement | null>, selector: string): void {
  const previous = useRef<HTMLElement | null>(null);
  useEffect(() => {
    if (!active) return;
    previous.current = document.activeElement as HTMLElement | null;
    focusableWithin(container.current, selector)[0]?.focus();
    return () => {
      const target = previous.current;
      if (target && document.contains(target)) target.focus();
    };
  }, [active, container, selector]);
}

/**
 * A button that turns busy is disabled, and the browser then drops its focus to
 * the page body. When the work ends with the focus still lost, gives it to the
 * target (or to the first enabled match of `selector` inside it).
 */
export function useRefocusAfterBusy(busy: boolean, target: RefObject<HTMLElement | null>, selector?: string): void {
  const wasBusy = useRef(false);
  useEffect(() => {
    if (busy) {
      wasBusy.current = true;
      return;
    }
    if (!wasBusy.current) return;
    wasBusy.current = false;
    const active = document.activeElement;
    if (active !== null && active !== document.body) return;
    const element = selector ? focusableWithin(target.current, selector)[0] : target.current;
    element?.focus();
  }, [busy, target, selector]);
}
