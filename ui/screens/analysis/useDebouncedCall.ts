import { useEffect, useRef } from 'react';

export const LOAD_DELAY_MS = 250;

/**
 * Runs `run` 250 ms after the key last changed; a newer key cancels the pending run
 * and `isCurrent` turns false for an earlier run still waiting for its answer.
 */
export function useDebouncedEffect(key: string, run: (isCurrent: () => boolean) => void, enabled = true): void {
  const latest = useRef(run);
  latest.current = run;
  useEffect(() => {
    if (!enabled) return;
    let current = true;
    const timer = setTimeout(() => latest.current(() => current), LOAD_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [key, enabled]);
}
