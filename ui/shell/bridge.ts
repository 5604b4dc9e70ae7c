// The raw command bridge to the window shell, chosen once when the page loads:
// WebKitGTK's script message handler in the desktop window, or the HTTP test
// transport when (and only when) the end-to-end harness asks for it.
// ui/shell/BRIDGE.md describes both.

export const BRIDGE_HANDLER = 'depotone';
/** Rejection used when the page runs outside the desktop window. */
export const NO_BRIDGE = 'NATIVE_UNAVAILABLE';

export type CommandArgs = Record<string, unknown>;
export type Transport = (command: string, args: CommandArgs) => Promise<unknown>;

interface WebKitHandler {
  postMessage(message: { cmd: string; args: CommandArgs }): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, WebKitHandler | undefined> };
    /** Set by the end-to-end harness before the page loads. */
    __DEPOTONE_TEST_TRANSPORT__?: boolean;
  }
}

/** The code carried by a rejection: an error's message (the shell's way), a text as it is, else empty. */
export function rejectionCode(reason: unknown): string {
  if (reason instanceof Error) return reason.message;
  return typeof reason === 'string' ? reason : '';
}

// Replies arrive as JSON text (much cheaper to carry than a script object for large replies).
function decodeReply(reply: unknown): unknown {
  return typeof reply === 'string' ? JSON.parse(reply) : reply;
}

export function webKitTransport(handler: WebKitHandler): Transport {
  return (cmd, args) =>
    handler.postMessage({ cmd, args }).then(decodeReply, (reason: unknown) => Promise.reject(rejectionCode(reason)));
}

export const TEST_INVOKE_PATH = '/__test/invoke';

/** The test host answers {"ok": value} or {"err": "TEXT"}. */
export function testHostTransport(fetchImpl: typeof fetch = fetch): Transport {
  return async (cmd, args) => {
    const response = await fetchImpl(TEST_INVOKE_PATH, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ cmd, args }),
    }).catch(() => Promise.reject(NO_BRIDGE));
    const body = (await response.json().catch(() => null)) as { ok?: unknown; err?: unknown } | null;
    if (body && typeof body.err === 'string') throw body.err;
    if (!body || !('ok' in body)) throw NO_BRIDGE;
    return body.ok;
  };
}

const unavailable: Transport = () => Promise.reject(NO_BRIDGE);

export function chooseTransport(target: Window = window): Transport {
  const handler = target.webkit?.messageHandlers?.[BRIDGE_HANDLER];
  if (handler && typeof handler.postMessage === 'function') return webKitTransport(handler);
  if (target.__DEPOTONE_TEST_TRANSPORT__ === true) return testHostTransport();
  return unavailable;
}

let transport: Transport | null = null;

/** Hands a command and its arguments to the shell; rejects with the bare code text. */
export function invokeCommand(command: string, args: CommandArgs): Promise<unknown> {
  transport ??= chooseTransport();
  return transport(command, args);
}

/** For unit tests: replace the bridge. */
export function setTransportForTests(replacement: Transport | null): void {
  transport = replacement;
}
