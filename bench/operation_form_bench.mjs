// The stock operation form in Chromium against the Release test host: a
// document of up to 500 lines built by scanning 13-digit barcodes one key at a
// time, as a scanner types them. At each size it prints the screen time of an
// action, in ms from the input event until the page has painted its effect
// (median of the samples, lowest–highest):
//   scan        Enter in the scanner field until the new line is painted
//   scanner key one key in the scanner field until its text is painted
//   quantity    one key in the quantity of line 400 (the last line below 400)
//   add line    "Ajouter une ligne" until the empty line is painted
// and the `commercial.stock` requests the page sends for one scan.
// Beside the form, the same actions on a plain page: the leanest hand-written
// page doing the same work with the same data, on the same origin and
// stylesheet (look-up and availability requests to the same test host, the
// same rows, a quantity total). Both end with the same lines, checked.
//   node bench/operation_form_bench.mjs [TESTHOST] [--kinds entry,exit] [--lines 10,100,250,500]
// TESTHOST defaults to build-bench/depotone-testhost; DEPOTONE_CHROMIUM names
// the browser (default /usr/bin/chromium). Playwright comes from ui/node_modules.
// The goal: every scan, key and quantity under 100 ms at 500 lines, growing no
// faster than the lines.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { ADMIN, adminToken, signInAsAdmin } from '../ui/e2e/administrator.mjs';
import { hostClient } from '../ui/e2e/harness.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(join(root, 'ui/package.json'))('playwright-core');

const options = { testhost: join(root, 'build-bench/depotone-testhost'), kinds: ['entry', 'exit'], lines: [10, 100, 250, 500] };
for (let index = 2; index < process.argv.length; index++) {
  const argument = process.argv[index];
  if (argument === '--kinds') options.kinds = process.argv[++index].split(',');
  else if (argument === '--lines') options.lines = process.argv[++index].split(',').map(Number).sort((a, b) => a - b);
  else options.testhost = resolve(argument);
}

const MAX_LINES = 500;
const SCANS_MEASURED = 5; // the scans that end at each size, each with its 13 keys
const ADDS_MEASURED = 3;
const QUANTITY_TEXT = '1234,5';
const QUANTITY_LINE = 400;
const PRODUCTS = 600; // the form lists 100 of them at first, and every product scanned
const GOAL_MS = 100;
const SETTLE_MS = 400; // longer than the form's 250 ms typing delay
const labels = { entry: 'Entrées', exit: 'Sorties' };

const baseNames = [
  'Café arabica moulu paquet de 1 kg qual',
  'Thé vert à la menthe fraîche boîte de ',
  'Huile d’olive vierge extra bouteille v',
  'زيت زيتون بكر ممتاز قارورة زجاجية سعة ل',
  'Farine de blé tendre type 55, sac de v',
  'Sardines à l’huile d’olive boîte de 12',
];
// 47 letters: 38 of a real-looking name, a blank and an eight-digit number.
const productName = (index) => `${baseNames[index % baseNames.length].padEnd(38, '.').slice(0, 38)} ${String(index).padStart(8, '0')}`;
const loadAverage = () => loadavg().map((value) => value.toFixed(2)).join(' ');
const barcode = (index) => `6119${String(index).padStart(9, '0')}`;

function startHost() {
  const dataDir = mkdtempSync(join(tmpdir(), 'depotone-form-bench-'));
  const child = spawn(options.testhost, ['--data-dir', dataDir], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolvePromise, reject) => {
    createInterface({ input: child.stdout }).once('line', (baseUrl) => resolvePromise({ child, baseUrl, dataDir }));
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`test host exited with code ${code}`)));
  });
}

async function request(host, operation, args, token) {
  const reply = await host.request(operation, args, token);
  if (!('ok' in reply)) throw new Error(`${operation}: ${reply.err}`);
  return reply.ok;
}

/** A warehouse, 600 products with barcodes, and stock of each in the warehouse. */
async function seed(host) {
  const token = await adminToken(host);
  const save = async (entity, record) => (await request(host, 'catalog.save', { entity, record }, token)).id;
  const warehouse = await save('warehouses', { name: 'Dépôt central de Casablanca', code: 'CASA-01' });
  const products = [];
  for (let index = 0; index < PRODUCTS; index++) {
    const sku = `SKU-${String(index).padStart(6, '0')}`;
    products.push({ id: await save('products', { sku, barcode: barcode(index), name: productName(index), unit_id: 'piece', purchase_price: 1250 + index }), sku });
  }
  const date = new Intl.DateTimeFormat('en-CA', { timeZone: 'Africa/Casablanca' }).format(new Date());
  for (let start = 0; start < PRODUCTS; start += MAX_LINES) {
    const lines = products.slice(start, start + MAX_LINES).map((product) => ({ product_id: product.id, quantity: 25_000, unit_cost: 1250 }));
    await request(
      host,
      'stock.post',
      { kind: 'entry', date, reference: '', external_reference: '', request_id: `bench-${start}`, warehouse_id: warehouse, reason: 'opening', notes: '',
        destination_id: null, supplier_id: null, client_id: null, lines },
      token,
    );
  }
  return { warehouse };
}

/**
 * In the page: `arm(condition, argument)` waits for the next key or pointer
 * press; from that event's time it checks the condition at each frame and,
 * once it holds, takes the time when that frame has been painted (a message
 * posted from the frame's callback runs after its paint). `result()` answers
 * the ms in between. Conditions: `rows` (the lines table holds that many
 * rows) and `value` (the field of that label or name holds that text).
 */
function installProbe() {
  const conditions = {
    rows: (count) => document.querySelectorAll('.operation-lines tbody tr').length === count,
    value: ([selector, text]) => document.querySelector(selector)?.value === text,
  };
  let armed = null;
  const afterPaint = (probe) =>
    requestAnimationFrame(() => {
      if (!probe.ready()) return afterPaint(probe);
      const channel = new MessageChannel();
      channel.port1.onmessage = () => probe.resolve(performance.now() - probe.start);
      channel.port2.postMessage(null);
    });
  const onInput = (event) => {
    if (!armed || armed.start !== undefined) return;
    armed.start = event.timeStamp;
    afterPaint(armed);
  };
  addEventListener('keydown', onInput, true);
  addEventListener('pointerdown', onInput, true);
  window.__formBench = {
    arm(condition, argument) {
      let resolveDone;
      const done = new Promise((resolvePromise) => (resolveDone = resolvePromise));
      armed = { ready: () => conditions[condition](argument), resolve: resolveDone, done };
    },
    async result() {
      const probe = armed;
      try {
        return await probe.done;
      } finally {
        if (armed === probe) armed = null;
      }
    },
  };
}

function withTimeout(promise, what, ms = 120_000) {
  let timer;
  return Promise.race([promise, new Promise((_, reject) => (timer = setTimeout(() => reject(new Error(`${what}: no paint after ${ms} ms`)), ms)))]).finally(() =>
    clearTimeout(timer),
  );
}

/** Arms the probe with a condition of the page, runs `act`, answers the ms. */
async function measure(page, condition, argument, act, what) {
  await page.evaluate(([name, value]) => window.__formBench.arm(name, value), [condition, argument]);
  await act();
  return withTimeout(page.evaluate(() => window.__formBench.result()), what);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

/** Counts the availability requests the page sends and waits for them to end. */
function watchStockRequests(page) {
  const isStock = (sent) => sent.url().endsWith('/__test/invoke') && (sent.postData() ?? '').includes('"commercial.stock"');
  const watch = { sent: 0, open: 0 };
  page.on('request', (sent) => {
    if (!isStock(sent)) return;
    watch.sent += 1;
    watch.open += 1;
  });
  const ended = (sent) => {
    if (isStock(sent)) watch.open -= 1;
  };
  page.on('requestfinished', ended);
  page.on('requestfailed', ended);
  /**
   * Resolves once a timer of the page longer than the form's typing delay has
   * run (so any earlier timer of the page has run too, however busy the page
   * was), no request is open and none began meanwhile.
   */
  watch.settle = async () => {
    for (;;) {
      const seen = watch.sent;
      await page.evaluate((ms) => new Promise((done) => setTimeout(done, ms)), SETTLE_MS);
      while (watch.open > 0) await new Promise((done) => setTimeout(done, 20));
      if (watch.sent === seen) return;
    }
  };
  return watch;
}

async function newPage(browser) {
  const context = await browser.newContext({ viewport: { width: 1366, height: 800 } });
  const page = await context.newPage();
  await page.addInitScript(() => {
    window.__DEPOTONE_TEST_TRANSPORT__ = true;
  });
  await page.addInitScript(installProbe);
  return { context, page };
}

async function openForm(browser, { baseUrl, kind, warehouse }) {
  const opened = await newPage(browser);
  const { page } = opened;
  await page.goto(baseUrl);
  await signInAsAdmin(page);
  await page.getByRole('button', { name: labels[kind], exact: true }).click();
  await page.getByRole('button', { name: 'Nouveau', exact: true }).click();
  await page.locator('select[name="warehouse_id"]').selectOption(warehouse);
  return opened;
}

/**
 * In the page: the plain page, built by hand with the DOM. Enter looks the
 * code up, appends its row (the product, quantity 1, its cost, a remove
 * button) and asks for that product's stock; a quantity key updates the
 * total; "Ajouter une ligne" appends an empty row.
 */
function installPlainForm({ token, warehouse, showCost, stylesheet }) {
  document.head.innerHTML = `<meta charset="utf-8"><link rel="stylesheet" href="${stylesheet}">`;
  document.body.innerHTML =
    '<form class="operation-form"><input name="scan"><div class="table-scroll"><table class="data-table operation-lines"><tbody></tbody></table></div>' +
    '<div><button type="button" class="btn">Ajouter une ligne</button></div><p class="operation-footer"></p></form>';
  const call = async (operation, args) => {
    const response = await fetch('/__test/invoke', { method: 'POST', body: JSON.stringify({ cmd: 'stock_request', args: { token, operation, args } }) });
    const reply = await response.json();
    if (!('ok' in reply)) throw new Error(reply.err);
    return reply.ok;
  };
  const rows = document.querySelector('tbody');
  const footer = document.querySelector('.operation-footer');
  let total = 0;
  const showTotal = () => (footer.textContent = `Quantité : ${total / 1000}`);
  const cell = (row, className) => Object.assign(row.insertCell(), { className });
  const input = (label, value) => Object.assign(document.createElement('input'), { value, inputMode: 'decimal', ariaLabel: label });
  const addRow = (product) => {
    const position = rows.rows.length + 1;
    const row = rows.insertRow();
    const select = Object.assign(document.createElement('select'), { ariaLabel: `Produit ${position}` });
    select.add(new Option('Sélectionner…', ''));
    if (product) select.add(new Option(`${product.sku} · ${product.name}`, product.id, true, true));
    const availability = Object.assign(document.createElement('p'), { className: 'line-availability' });
    cell(row, '').append(select, availability);
    const quantity = input(`Quantité ${position}`, product ? '1' : '');
    cell(row, 'numeric').append(quantity);
    if (showCost) cell(row, 'numeric').append(input(`Coût unitaire (MAD) ${position}`, product ? String(product.purchase_price / 100) : ''));
    const remove = Object.assign(document.createElement('button'), { type: 'button', className: 'icon-button', ariaLabel: `Supprimer la ligne ${position}`, textContent: '×' });
    cell(row, 'actions-column').append(remove);
    let own = product ? 1000 : 0;
    total += own;
    quantity.addEventListener('input', () => {
      const typed = Math.round(Number(quantity.value.replace(',', '.')) * 1000) || 0;
      total += typed - own;
      own = typed;
      showTotal();
    });
    remove.addEventListener('click', () => {
      total -= own;
      row.remove();
      showTotal();
    });
    showTotal();
    if (product)
      void call('commercial.stock', { warehouse_id: warehouse, product_id: product.id, limit: 1 }).then(
        (report) => (availability.textContent = `Stock actuel : ${(report.rows[0]?.quantity ?? 0) / 1000}`),
      );
  };
  const scanner = document.querySelector('input[name="scan"]');
  scanner.addEventListener('keydown', async (event) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    const code = scanner.value.trim();
    scanner.value = '';
    const found = await call('products.lookup', { search: code });
    const product = found.find((row) => row.active === 1 && [row.barcode ?? '', row.sku].some((text) => text.toLowerCase() === code.toLowerCase()));
    if (product) addRow(product);
  });
  document.querySelector('button').addEventListener('click', () => addRow(null));
}

async function openPlain(browser, { baseUrl, client, kind, warehouse }) {
  // A session of its own, signed in now: the form's run may outlast an idle one.
  const { token } = await request(client, 'auth.login', { username: ADMIN.username, password: ADMIN.password });
  const opened = await newPage(browser);
  const stylesheet = (await (await fetch(baseUrl)).text()).match(/<link rel="stylesheet"[^>]*href="([^"]+)"/)[1];
  // Any address of the test host's origin: its answer is replaced by the plain page.
  await opened.page.goto(new URL('/plain-form', baseUrl).href);
  await opened.page.evaluate(installPlainForm, { token, warehouse, showCost: kind === 'entry', stylesheet });
  return opened;
}

/** Each line's product and quantity, as the page shows them. */
const shownLines = (page) =>
  page.evaluate(() => [...document.querySelectorAll('.operation-lines tbody tr')].map((row) => [row.querySelector('select').value, row.querySelector('input').value]));

/** Scans product `index` as a scanner does, one key at a time; answers the key times, the scan's time and its requests. */
async function measuredScan(page, watch, index, rowsAfter) {
  const code = barcode(index);
  const scanner = page.locator('input[name="scan"]');
  await scanner.focus();
  const keys = [];
  for (let typed = 1; typed <= code.length; typed++) {
    keys.push(await measure(page, 'value', ['input[name="scan"]', code.slice(0, typed)], () => page.keyboard.press(code[typed - 1]), 'scanner key'));
  }
  await watch.settle();
  const before = watch.sent;
  const scan = await measure(page, 'rows', rowsAfter, () => page.keyboard.press('Enter'), 'scan');
  await watch.settle();
  return { keys, scan, requests: watch.sent - before };
}

async function quickScan(page, index, rowsAfter) {
  const scanner = page.locator('input[name="scan"]');
  await scanner.fill(barcode(index));
  await scanner.press('Enter');
  await page.waitForFunction((rows) => document.querySelectorAll('.operation-lines tbody tr').length === rows, rowsAfter, { polling: 'raf', timeout: 120_000 });
}

async function measureAddLine(page, rows) {
  const times = [];
  const add = page.getByRole('button', { name: 'Ajouter une ligne', exact: true });
  for (let round = 0; round < ADDS_MEASURED; round++) {
    await add.scrollIntoViewIfNeeded();
    times.push(await measure(page, 'rows', rows + 1, () => add.click(), 'add line'));
    await page.getByRole('button', { name: `Supprimer la ligne ${rows + 1}`, exact: true }).click();
    await page.waitForFunction((count) => document.querySelectorAll('.operation-lines tbody tr').length === count, rows, { polling: 'raf' });
  }
  return times;
}

async function measureQuantity(page, line) {
  const field = page.getByLabel(`Quantité ${line}`, { exact: true });
  await field.click();
  await page.keyboard.press('Control+A');
  const times = [];
  for (let typed = 1; typed <= QUANTITY_TEXT.length; typed++) {
    times.push(await measure(page, 'value', [`input[aria-label="Quantité ${line}"]`, QUANTITY_TEXT.slice(0, typed)], () => page.keyboard.press(QUANTITY_TEXT[typed - 1]), 'quantity key'));
  }
  return times;
}

const shown = (values) => (values.length ? `${Math.round(median(values))} [${Math.round(Math.min(...values))}–${Math.round(Math.max(...values))}]` : '—');

/** Builds the document on one page (the form or the plain page); answers the samples by size and the lines it ends with. */
async function benchPage(browser, open, setting) {
  const { context, page } = await open(browser, setting);
  const watch = watchStockRequests(page);
  const figures = new Map();
  let rows = 0;
  for (const size of options.lines) {
    const sample = { scan: [], key: [], quantity: [], add: [], requests: [] };
    for (let scanned = rows + 1; scanned <= size; scanned++) {
      // A product of its own for each scan: every scan adds a line.
      const product = 100 + scanned - 1;
      if (scanned === size && size > 1) sample.add = await measureAddLine(page, scanned - 1);
      if (scanned > size - SCANS_MEASURED && scanned > 1) {
        const { keys, scan, requests } = await measuredScan(page, watch, product, scanned);
        sample.key.push(...keys);
        sample.scan.push(scan);
        sample.requests.push(requests);
      } else {
        await quickScan(page, product, scanned);
      }
    }
    rows = size;
    await watch.settle();
    sample.quantity = await measureQuantity(page, Math.min(QUANTITY_LINE, size));
    figures.set(size, sample);
    console.log(
      `${setting.kind} ${setting.name.padEnd(5)} ${String(size).padStart(3)} lines: scan ${shown(sample.scan)} ms, scanner key ${shown(sample.key)} ms, ` +
        `quantity key ${shown(sample.quantity)} ms, add line ${shown(sample.add)} ms, commercial.stock per scan ${shown(sample.requests)}`,
    );
  }
  const lines = await shownLines(page);
  await context.close();
  return { figures, lines };
}

async function benchKind(browser, setting) {
  const form = await benchPage(browser, openForm, { ...setting, name: 'form' });
  const plain = await benchPage(browser, openPlain, { ...setting, name: 'plain' });
  if (JSON.stringify(form.lines) !== JSON.stringify(plain.lines)) throw new Error(`${setting.kind}: the plain page ends with other lines than the form`);
  return { form: form.figures, plain: plain.figures };
}

function printTable(kind, { form, plain }) {
  const sizes = [...form.keys()];
  const cell = (text) => String(text).padStart(14);
  const at = (figures, size, name) => median(figures.get(size)[name]);
  const rowsOf = [
    ['scan, new line painted (ms)', 'scan'],
    ['one key in the scanner field (ms)', 'key'],
    [`one key in line ${QUANTITY_LINE}'s quantity (ms)`, 'quantity'],
    ['"Ajouter une ligne" (ms)', 'add'],
    ['commercial.stock requests per scan', 'requests'],
  ];
  console.log(`\n${kind}: median at each size, form / plain page`);
  console.log(`${'lines'.padEnd(38)}${sizes.map(cell).join('')}`);
  for (const [label, name] of rowsOf)
    console.log(`${label.padEnd(38)}${sizes.map((size) => cell(`${Math.round(at(form, size, name) || 0)} / ${Math.round(at(plain, size, name) || 0)}`)).join('')}`);
  const first = sizes[0];
  const last = sizes[sizes.length - 1];
  for (const [label, name] of rowsOf.slice(0, 3)) {
    const atLast = at(form, last, name);
    const growth = atLast / at(form, first, name);
    const verdict = atLast < GOAL_MS && growth <= last / first ? 'within the goal' : 'OVER the goal';
    console.log(
      `  ${label}: ${Math.round(atLast)} ms at ${last} lines (plain page ${Math.round(at(plain, last, name))} ms, ratio ${(atLast / at(plain, last, name)).toFixed(2)}), ` +
        `${growth.toFixed(1)}× the figure at ${first} lines (lines ${last / first}×): ${verdict}`,
    );
  }
}

async function main() {
  const host = await startHost();
  const browser = await chromium.launch({
    executablePath: process.env.DEPOTONE_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    const client = hostClient(host.baseUrl);
    const { warehouse } = await seed(client);
    console.log(`operation form in Chromium, Release test host, ${PRODUCTS} products named in 47 letters, load ${loadAverage()}`);
    const results = [];
    for (const kind of options.kinds) results.push([kind, await benchKind(browser, { baseUrl: host.baseUrl, client, kind, warehouse })]);
    for (const [kind, figures] of results) printTable(kind, figures);
    console.log(`load at the end ${loadAverage()}`);
  } finally {
    await browser.close().catch(() => {});
    host.child.removeAllListeners('exit');
    host.child.kill('SIGTERM');
    rmSync(host.dataDir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
