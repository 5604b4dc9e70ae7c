import { invokeCommand, type CommandArgs } from './bridge';

export { rejectionCode } from './bridge';

/**
 * One session of the page: a token from sign-in to sign-out, or the signed-out
 * state between two. Every change of token begins a new one.
 */
export interface Session {
  readonly token: string | null;
}

// The session token lives in this module's memory only: never in storage, cookies or files.
let current: Session = { token: null };
const tokenListeners = new Set<(token: string | null) => void>();

export function setSessionToken(token: string | null): void {
  if (token === current.token) return;
  current = { token };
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
  return current.token;
}

export function currentSession(): Session {
  return current;
}

export function isCurrentSession(session: Session): boolean {
  return session === current;
}

export type CallOperation = <T = unknown>(operation: string, args?: CommandArgs) => Promise<T>;

function send(operation: string, args: CommandArgs, token: string | null): Promise<unknown> {
  if (operation === 'commercial.pdf') return invokeCommand('stock_document', { token, args, action: 'pdf' });
  if (operation === 'commercial.print.native') return invokeCommand('stock_document', { token, args, action: 'print' });
  return invokeCommand('stock_request', { token, operation, args });
}

/** What waits on a call of an ended session waits for ever: the flow that made it stops there. */
export const neverSettles = () => new Promise<never>(() => {});

/** Calls that go out with `token` only while `session` is the current one, and settle only if it still is. */
function callWhileCurrent(session: Session, token: string | null): CallOperation {
  return <T>(operation: string, args: CommandArgs = {}) => {
    if (!isCurrentSession(session)) return neverSettles();
    return send(operation, args, token).then(
      (value) => (isCurrentSession(session) ? value : neverSettles()),
      (reason: unknown) => (isCurrentSession(session) ? Promise.reject(reason) : neverSettles()),
    ) as Promise<T>;
  };
}

/**
 * The call function of one session: each call carries that session's token and
 * rejects with the error code text. Once the session has ended, a call is not
 * sent, and an answer that comes back settles nothing, success or failure: a
 * print, a save or an import of a user who signed out never goes on in the
 * next session, nor speaks there.
 */
export function sessionCall(session: Session): CallOperation {
  return callWhileCurrent(session, session.token);
}

/**
 * Tells the back end that a session the page has already ended is over:
 * `auth.logout` with that session's token. Its answer belongs to the
 * signed-out page that followed, and is dropped once someone signs in again.
 */
export function logOutOf(ended: Session): Promise<unknown> {
  return callWhileCurrent(current, ended.token)('auth.logout');
}

/** Sends one operation in the current session (the sign-in page's own calls). */
export const callOperation: CallOperation = (operation, args) => sessionCall(current)(operation, args);

export function logWarning(text: string): void {
  console.warn(`[Korvel] ${text}`);
}
