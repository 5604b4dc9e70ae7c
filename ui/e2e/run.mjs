// Runs every ui/e2e/*.e2e.mjs test against build/depotone-testhost in
// Debian's Chromium, driven by playwright-core. Prints one line per test and
// a final "N passed, N failed"; exits non-zero when a test fails.
//   node e2e/run.mjs [name filter]
// DEPOTONE_TESTHOST names the test host (default ../build/depotone-testhost),
// DEPOTONE_CHROMIUM the browser (default /usr/bin/chromium).
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { hostClient, registeredTests } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const testhost = process.env.DEPOTONE_TESTHOST ?? resolve(here, '../../build/depotone-testhost');
const browserPath = process.env.DEPOTONE_CHROMIUM ?? '/usr/bin/chromium';
const filter = process.argv[2] ?? '';
const TEST_TIMEOUT_MS = 60_000;

// Starts a test host on a fresh data folder; resolves once it printed its address.
function startHost() {
  const dataDir = mkdtempSync(join(tmpdir(), 'depotone-e2e-data-'));
  const child = spawn(testhost, ['--data-dir', dataDir], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolvePromise, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once('line', (baseUrl) => resolvePromise({ child, baseUrl, dataDir }));
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`test host exited with code ${code}`)));
  });
}

function stopHost(host) {
  host.child.removeAllListeners('exit');
  host.child.kill('SIGTERM');
  rmSync(host.dataDir, { recursive: true, force: true });
}

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} timed out after ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// Each test has a browser context of its own: a test host may get a port an
// earlier one had, and its origin's storage (the language, the theme) must not
// carry over.
async function runTest(browser, { name, fn }) {
  const host = await startHost();
  const context = await browser.newContext();
  const page = await context.newPage();
  const pageErrors = [];
  const consoleErrors = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(message.text());
  });
  await page.addInitScript(() => {
    window.__DEPOTONE_TEST_TRANSPORT__ = true;
  });
  const openApp = async () => {
    const response = await page.goto(host.baseUrl);
    await page.waitForFunction(() => (document.getElementById('root')?.childElementCount ?? 0) > 0);
    return response;
  };
  try {
    await withTimeout(
      fn({ page, baseUrl: host.baseUrl, openApp, host: hostClient(host.baseUrl), dataDir: host.dataDir }),
      TEST_TIMEOUT_MS,
      name,
    );
    if (pageErrors.length) throw new Error(`uncaught page error: ${pageErrors.join(' | ')}`);
  } catch (error) {
    if (consoleErrors.length) error.message += `\n  console errors: ${consoleErrors.join(' | ')}`;
    throw error;
  } finally {
    await context.close().catch(() => {});
    stopHost(host);
  }
}

async function main() {
  const files = readdirSync(here)
    .filter((file) => file.endsWith('.e2e.mjs'))
    .sort();
  for (const file of files) await import(pathToFileURL(join(here, file)).href);
  const tests = registeredTests.filter((t) => t.name.includes(filter));

  const browser = await chromium.launch({
    executablePath: browserPath,
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  let passed = 0;
  let failed = 0;
  try {
    for (const t of tests) {
      try {
        await runTest(browser, t);
        passed += 1;
        console.log(`ok - ${t.name}`);
      } catch (error) {
        failed += 1;
        console.log(`not ok - ${t.name}\n  ${error?.stack ?? error}`);
      }
    }
  } finally {
    await browser.close().catch(() => {});
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 && passed > 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  console.log('0 passed, 1 failed');
  process.exit(1);
});
