import { useEffect, useRef, useState, type ReactNode } from 'react';

export interface SidewaysMore {
  /** Columns are hidden on the reading start side. */
  before: boolean;
  /** Columns are hidden on the reading end side. */
  after: boolean;
}

/**
 * Which sides of a scroller hide columns. A right-to-left scroller counts its
 * position from 0 down to minus the hidden width, a left-to-right one up from 0.
 */
export function sidewaysMore(scrollWidth: number, clientWidth: number, scrollLeft: number): SidewaysMore {
  const hidden = scrollWidth - clientWidth;
  const position = Math.abs(scrollLeft);
  return { before: position > 1, after: hidden - position > 1 };
}

/**
 * The scroller around a table: a table wider than its frame scrolls sideways,
 * and a shade marks each side that still has columns behind it.
 */
export function TableFrame({ children }: { children: ReactNode }) {
  const scroller = useRef<HTMLDivElement>(null);
  const [more, setMore] = useState<SidewaysMore>({ before: false, after: false });

  useEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const update = () => {
      const next = sidewaysMore(element.scrollWidth, element.clientWidth, element.scrollLeft);
      setMore((previous) => (previous.before === next.before && previous.after === next.after ? previous : next));
    };
    update();
    element.addEventListener('scroll', update, { passive: true });
    // The frame narrows with the window; the table widens as its rows arrive.
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(update);
    observer?.observe(element);
    if (element.firstElementChild) observer?.observe(element.firstElementChild);
    return () => {
      element.removeEventListener('scroll', update);
      observer?.disconnect();
    };
  }, []);

  return (
    <div className="table-frame" data-more-before={more.before || undefined} data-more-after={more.after || undefined}>
      <div ref={scroller} className="table-scroll">
        {children}
      </div>
    </div>
  );
}
