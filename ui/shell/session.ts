import { invokeCommand, rejectionCode, type CommandArgs } from './bridge';

export { rejectionCode } from './bridge';

// The session token lives in this module's memory only: never in storage, cookies or files.
let sessionToken: string | null = null;
const tokenListeners = new Set<(token: string | null) => void>();

export function setSessionToken(token: string | null): void {
  if (token === sessionToken) return;
  sessionToken = token;
  tokenListeners.forEach((listener) => listener(token));
}

/**
 * Calls `listener` whenever the token changes (sign-in, sign-out, a lapsed session):
 * what lives outside the signed-in frame uses it to forget the previous user.
 * Returns the unsubscribe function.
 */
export function onSessionTokenChange(listener: (token: string | null) => void): () => void {
  tokenListeners.add(listener);
  return () => {
    tokenListeners.delete(listener);
  };
}

export function currentSessionToken(): string | null {
  return sessionToken;
}

/**
 * The failure of a call whose session ended while it ran (a print still being
 * prepared when its user signed out): it speaks of that session, not of the
 * current one. Its message is the error code, as for any other failure.
 */
export class EndedSessionFailure extends Error {}

function send(operation: string, args: CommandArgs, token: string | null): Promise<unknown> {
  if (operation === 'commercial.pdf') return invokeCommand('stock_document', { token, args, action: 'pdf' });
  if (operation === 'commercial.print.native') return invokeCommand('stock_document', { token, args, action: 'print' });
  return invokeCommand('stock_request', { token, operation, args });
}

/** Sends one operation with the current token; rejects with the error code text. */
export function callOperation<T = unknown>(operation: string, args: CommandArgs = {}): Promise<T> {
  const token = sessionToken;
  return send(operation, args, token).catch((reason: unknown) =>
    Promise.reject(token !== null && token !== sessionToken ? new EndedSessionFailure(rejectionCode(reason)) : reason),
  ) as Promise<T>;
}

export type CallOperation = typeof callOperation;

export function logWarning(text: string): void {
  console.warn(`[Korvel] ${text}`);
}
