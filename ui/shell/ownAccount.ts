import type { CommandArgs } from './bridge';
import { neverSettles, type CallOperation } from './session';

/**
 * Whether a write that succeeded has ended the caller's own session: the
 * engine signs out users who save or archive their own user record, so that
 * they sign in again with what they changed.
 */
export function endsOwnSession(operation: string, args: CommandArgs, userId: string): boolean {
  if (args.entity !== 'users') return false;
  if (operation === 'catalog.save') return (args.record as { id?: unknown } | undefined)?.id === userId;
  return operation === 'catalog.delete' && args.id === userId;
}

/**
 * `call` for the signed-in user `userId`: once a write of theirs has ended
 * their own session, `signOut` ends it in the page too, and the flow that
 * made the write goes no further (nothing of that session is sent or said).
 */
export function signingOutOwnAccount(call: CallOperation, userId: string, signOut: () => void): CallOperation {
  return async <T>(operation: string, args: CommandArgs = {}) => {
    const reply = await call<T>(operation, args);
    if (!endsOwnSession(operation, args, userId)) return reply;
    signOut();
    return neverSettles();
  };
}
