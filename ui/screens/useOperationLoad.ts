import { useEffect, useState } from 'react';
import { useSession } from '../shell/SessionContext';

export interface OperationLoad<T> {
  /** The last reply, null until one arrives. */
  reply: T | null;
  failed: boolean;
  /** Asks again (the retry button after a failure). */
  retry(): void;
}

/**
 * Calls one read operation when shown and whenever its arguments change or a
 * retry is asked; a failure is reported and flagged, and the answer of a call that was
 * overtaken is dropped.
 */
export function useOperationLoad<T>(operation: string, args: Record<string, unknown> = {}): OperationLoad<T> {
  const { call, fail } = useSession();
  const [reply, setReply] = useState<T | null>(null);
  const [failed, setFailed] = useState(false);
  const [retries, setRetries] = useState(0);
  const argumentsText = JSON.stringify(args);

  useEffect(() => {
    let current = true;
    call<T>(operation, JSON.parse(argumentsText) as Record<string, unknown>).then(
      (answer) => {
        if (!current) return;
        setReply(answer);
        setFailed(false);
      },
      (reason) => {
        if (!current) return;
        setFailed(true);
        fail(reason);
      },
    );
    return () => {
      current = false;
    };
  }, [call, fail, operation, argumentsText, retries]);

  return { reply, failed, retry: () => setRetries((value) => value + 1) };
}
