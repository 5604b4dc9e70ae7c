// The end-to-end test harness: test files (*.e2e.mjs) register tests with
// `test(name, fn)`; run.mjs runs each with a fresh test host (its own data
// folder) and a fresh page that uses the test transport.
//
// `fn` receives a fixture:
//   page     a Playwright page; the test transport is switched on before any
//            script of the page runs; uncaught page errors fail the test
//   baseUrl  the test host's address, "http://127.0.0.1:PORT/"
//   openApp  () => loads the start page and waits until #root has content
//   host     helpers over the test host's own endpoints (see ui/e2e/README.md):
//            invoke(cmd, args) -> {ok} | {err}, request(operation, args, token)
//            -> {ok} | {err}, setDialogQueue([...]), dialogLog(), clearDialogLog(),
//            setClock(seconds | null)
//   dataDir  the test host's data folder
export const registeredTests = [];

export function test(name, fn) {
  registeredTests.push({ name, fn });
}

export function hostClient(baseUrl) {
  const call = async (method, path, body) => {
    const res = await fetch(new URL(path, baseUrl), {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return res.json();
  };
  return {
    invoke: (cmd, args) => call('POST', '/__test/invoke', { cmd, args }),
    request: (operation, args = {}, token = null) =>
      call('POST', '/__test/invoke', { cmd: 'stock_request', args: { token, operation, args } }),
    setDialogQueue: (answers) => call('POST', '/__test/dialog-queue', answers),
    dialogLog: () => call('GET', '/__test/dialog-log'),
    clearDialogLog: () => call('DELETE', '/__test/dialog-log'),
    setClock: (seconds) => call('POST', '/__test/clock', { clock: seconds }),
  };
}
