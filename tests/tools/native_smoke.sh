#!/usr/bin/env bash
# Native smoke test: the real program in a virtual display, on an empty data
# folder, then again on the same folder. A test-only hook runs a script in the
# loaded page through the real command bridge and prints its result. Each run
# has a session bus of its own (the program is one instance per session),
# except the one that checks the program also runs without any.
#   native_smoke.sh PATH/TO/depotone
set -uo pipefail
app="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/cache" "$work/config" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
export GSETTINGS_BACKEND=memory
# GTK and WebKit keep process-lifetime allocations that leak checking reports.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
data_dir="$work/data/org.korvel.depotone"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run_app NAME SCRIPT: starts the program with the page script; its output
# lands in $work/NAME.out and $work/NAME.err, its exit code in $status.
run_app() {
  local name="$1"
  DEPOTONE_SMOKE_SCRIPT="$2" timeout 180 xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$app" \
    >"$work/$name.out" 2>"$work/$name.err"
  status=$?
}

# The page answers app.info through the bridge, shows its first screen, and
# keeps a value in local storage across the two starts, and stays locked down
# (an inline frame of its own text aside).
# The first start first leaves the window idle for IDLE_SECONDS (the web engine
# releases its script contexts some seconds after the page's first calls, and
# the window must outlive that), then creates the administrator through the
# first-run form and waits for the dashboard; the second start finds it.
IDLE_SECONDS=31
page_script='
  const info = JSON.parse(await window.webkit.messageHandlers.depotone.postMessage(
    {cmd: "stock_request", args: {operation: "app.info", args: {}}}));
  let unknown = "";
  try { await window.webkit.messageHandlers.depotone.postMessage({cmd: "nope", args: {}}); }
  catch (e) { unknown = e.message; }
  let badDialog = "";
  try { await window.webkit.messageHandlers.depotone.postMessage({cmd: "plugin:dialog|message", args: {}}); }
  catch (e) { badDialog = e.message; }
  let landed = null;
  if (drive) {
    for (let i = 0; i < 200 && !document.querySelector("input[name=password]"); i++)
      await new Promise((r) => setTimeout(r, 50));
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
    for (const [name, value] of [["name", "Amina"], ["username", "admin"], ["password", "mot-de-passe-sur"]]) {
      const input = document.querySelector(`input[name=${name}]`);
      setValue.call(input, value);
      input.dispatchEvent(new Event("input", {bubbles: true}));
    }
    document.querySelector("form button[type=submit]").click();
    for (let i = 0; i < 600 && !document.querySelector("h1.page-title"); i++)
      await new Promise((r) => setTimeout(r, 50));
    landed = document.querySelector("h1.page-title")?.textContent ?? "no page";
  }
  const before = localStorage.getItem("depotone.smoke");
  localStorage.setItem("depotone.smoke", "kept");
  for (let i = 0; i < 100 && !document.getElementById("root").childElementCount; i++)
    await new Promise((r) => setTimeout(r, 50));
  // The page may neither leave the app origin nor open a window.
  location.assign("https://example.invalid/");
  const opened = window.open("app://localhost/index.html");
  await new Promise((r) => setTimeout(r, 500));
  const lockedDown = location.href === "app://localhost/index.html" && opened === null;
  // An inline frame may still show text the page hands it (the print preview does).
  const frame = document.createElement("iframe");
  frame.srcdoc = "<p>shown</p>";
  const loaded = new Promise((r) => frame.addEventListener("load", r, {once: true}));
  document.body.append(frame);
  await Promise.race([loaded, new Promise((r) => setTimeout(r, 5000))]);
  const srcdoc = frame.contentDocument?.body?.textContent ?? "";
  frame.remove();
  return JSON.stringify({initialized: info.initialized, unknown, badDialog, before, title: document.title,
    root: document.getElementById("root").childElementCount > 0, lockedDown, landed, srcdoc});'

# expect_run NAME BEFORE IDLE DRIVE INITIALIZED LANDED
expect_run() {
  local name="$1" before="$2" idle="$3" drive="$4" initialized="$5" landed="$6"
  run_app "$name" "await new Promise((r) => setTimeout(r, $idle * 1000)); const drive = $drive;$page_script"
  local expected="smoke-result: {\"initialized\":$initialized,\"unknown\":\"command nope not found\",\"badDialog\":\"invalid args for command \`plugin:dialog|message\`: \`message\` must be a text\",\"before\":$before,\"title\":\"Korvel Depot One\",\"root\":true,\"lockedDown\":true,\"landed\":$landed,\"srcdoc\":\"shown\"}"
  [ "$status" -eq 0 ] || fail "$name: exit code $status"
  grep -qxF "$expected" "$work/$name.out" || fail "$name: expected '$expected', got '$(cat "$work/$name.out")'"
}

expect_run first-start null "$IDLE_SECONDS" true false '"Tableau de bord"'
[ -f "$data_dir/stock.db" ] || fail "stock.db was not created"
[ "$(stat -c %a "$data_dir")" = 700 ] || fail "data folder mode is $(stat -c %a "$data_dir"), not 700"
[ "$(stat -c %a "$data_dir/stock.db")" = 600 ] || fail "stock.db mode is $(stat -c %a "$data_dir/stock.db"), not 600"
inode_before="$(stat -c %i "$data_dir/stock.db")"

expect_run second-start '"kept"' 0 false true null
[ "$(stat -c %i "$data_dir/stock.db")" = "$inode_before" ] || fail "second start replaced stock.db"

# A data folder that cannot be created: the set-up hook fails, no window.
touch "$work/not-a-folder"
XDG_DATA_HOME="$work/not-a-folder" run_app setup-failure 'return "window opened";'
[ "$status" -eq 101 ] || fail "setup failure: exit code $status, not 101"
grep -qF "Failed to setup app: error encountered during setup hook: STORAGE_ERROR" "$work/setup-failure.err" ||
  fail "setup failure: message missing: $(cat "$work/setup-failure.err")"
grep -q "window opened" "$work/setup-failure.out" && fail "setup failure: the window opened"

# A PDF through the main window's bridge (as the administrator of the first
# start): the document command answers later, and a request sent after it is
# answered first, while the page prints.
pdf_script='
  const post = (cmd, args) => window.webkit.messageHandlers.depotone.postMessage({cmd, args});
  const request = (operation, args, token = null) => post("stock_request", {token, operation, args}).then(JSON.parse);
  const {token} = await request("auth.login", {username: "admin", password: "mot-de-passe-sur"});
  const order = [];
  const args = {title: "Etat du stock", headers: ["Produit", "Quantite"], rows: [["Vis M6", "12"]], details: [],
    language: "fr", orientation: "portrait", path: "'"$work"'/stock.pdf"};
  const pdf = post("stock_document", {token, args, action: "pdf"}).then((r) => { order.push("pdf"); return JSON.parse(r); });
  const info = request("app.info", {}).then(() => order.push("info"));
  const [reply] = await Promise.all([pdf, info]);
  return JSON.stringify({reply, order});'
mkdir -p "$work/tmp"
TMPDIR="$work/tmp" run_app document "$pdf_script"
expected='smoke-result: {"reply":{"ok":true},"order":["info","pdf"]}'
grep -qxF "$expected" "$work/document.out" || fail "document: expected '$expected', got '$(cat "$work/document.out")'"
head -c 5 "$work/stock.pdf" 2>/dev/null | grep -qx -- "%PDF-" || fail "document: no PDF written"
ls "$work/tmp" | grep -q "^document-" && fail "document: a job folder was left behind"

# A print through the bridge leaves its document window and print dialog on
# screen for the user; they go when that user signs out, and when the main
# window closes the program ends with them.
print_script='
  const post = (cmd, args) => window.webkit.messageHandlers.depotone.postMessage({cmd, args});
  const request = (operation, args, token = null) => post("stock_request", {token, operation, args}).then(JSON.parse);
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  const {token} = await request("auth.login", {username: "admin", password: "mot-de-passe-sur"});
  const args = {title: "Etat du stock", headers: ["Produit", "Quantite"], rows: [["Vis M6", "12"]], details: [],
    language: "fr", orientation: "portrait"};
  await post("stock_document", {token, args, action: "print"});
  await pause(3000);
  if (signOut) await request("auth.logout", {}, token);
  await pause(500);
  return "printed";'
# expect_print NAME SIGN_OUT WINDOWS [CLOSE_AS_USER]: with CLOSE_AS_USER=1 the
# main window is closed by its close button (a request the print dialog's
# loop must not swallow), else destroyed.
expect_print() {
  local name="$1" sign_out="$2" windows="$3" close_as_user="${4:-}"
  DEPOTONE_SMOKE_CLOSE="$close_as_user" TMPDIR="$work/tmp" run_app "$name" "const signOut = $sign_out;$print_script"
  [ "$status" -eq 0 ] || fail "$name: exit code $status (the program outlived its main window)"
  grep -qxF "smoke-result: printed" "$work/$name.out" || fail "$name: no result: $(cat "$work/$name.out")"
  grep -qxF "smoke-windows: $windows" "$work/$name.out" ||
    fail "$name: expected the windows $windows, got '$(grep smoke-windows "$work/$name.out")'"
  if [ -n "$close_as_user" ]; then
    grep -qxF "smoke-closed: Korvel Depot One" "$work/$name.out" || fail "$name: not closed: $(cat "$work/$name.out")"
  fi
}
expect_print print-then-sign-out true '["Korvel Depot One"]'
expect_print print-then-close false '["Korvel Depot One","Korvel Depot One — Document","Print"]'
expect_print print-then-close-button false '["Korvel Depot One","Korvel Depot One — Document","Print"]' 1

# A long page whose user signs out while the job still lays it out: the job
# answers UNAUTHORIZED, and neither its window nor its dialog ever shows, also
# once the time such a job takes (measured first on a whole job) has passed.
long_print_script='
  const post = (cmd, args) => window.webkit.messageHandlers.depotone.postMessage({cmd, args});
  const request = (operation, args, token = null) => post("stock_request", {token, operation, args}).then(JSON.parse);
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  const signIn = async () => (await request("auth.login", {username: "admin", password: "mot-de-passe-sur"})).token;
  const rows = Array.from({length: 960}, (_, i) => [`Produit de démonstration numéro ${i}`, `PRD-${i}`,
    "Entrepôt central", "Pièce", `${i + 1}`, "0", "0", `${i + 1}.250,00 MAD`, "Disponible"]);
  const args = {title: "État du stock", headers: ["Nom", "Référence", "Dépôt", "Unité", "Quantité", "Stock minimum",
    "Seuil", "Valeur", "Alertes"], rows, details: [], language: "fr", orientation: "landscape"};
  let token = await signIn();
  const started = Date.now();
  await post("stock_document", {token, args, action: "print"});
  const took = Date.now() - started;
  await request("auth.logout", {}, token);
  token = await signIn();
  const job = post("stock_document", {token, args, action: "print"}).then(() => "ok", (e) => e.message);
  await pause(300);
  await request("auth.logout", {}, token);
  const reply = await job;
  await pause(took + 3000);
  return JSON.stringify({reply});'
TMPDIR="$work/tmp" run_app long-print-sign-out "$long_print_script"
[ "$status" -eq 0 ] || fail "long-print-sign-out: exit code $status"
grep -qxF 'smoke-result: {"reply":"UNAUTHORIZED"}' "$work/long-print-sign-out.out" ||
  fail "long-print-sign-out: expected the reply UNAUTHORIZED, got '$(grep smoke- "$work/long-print-sign-out.out")'"
grep -qxF 'smoke-windows: ["Korvel Depot One"]' "$work/long-print-sign-out.out" ||
  fail "long-print-sign-out: a window outlived its session: '$(grep smoke-windows "$work/long-print-sign-out.out")'"
ls "$work/tmp" | grep -q "^document-" && fail "long-print-sign-out: a job folder was left behind"

# One instance per session: a second launch brings the running window
# forward and ends without opening any data folder.
timeout 300 xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- \
  bash "$(dirname "$0")/second_launch.sh" "$app" "$work" >"$work/second-launch.log" 2>&1
grep -q "^second-launch: " "$work/second-launch.log" && fail "$(grep "^second-launch: " "$work/second-launch.log")"

# Without a session bus the program cannot be one instance per session, but
# it runs all the same.
DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" DEPOTONE_SMOKE_SCRIPT='return "ran";' \
  timeout 180 xvfb-run -a -s "-screen 0 1600x1000x24" "$app" >"$work/no-bus.out" 2>"$work/no-bus.err"
status=$?
[ "$status" -eq 0 ] || fail "no session bus: exit code $status"
grep -qxF "smoke-result: ran" "$work/no-bus.out" || fail "no session bus: got '$(cat "$work/no-bus.out")'"

# Closing the window as its close button does. A page that does not take the
# question (the sign-in page) lets it close at once; one that takes it keeps
# the window until it sends "window_close", as the page does once the user
# gives up unsaved work.
DEPOTONE_SMOKE_CLOSE=1 run_app close-at-once 'return "ready";'
[ "$status" -eq 0 ] || fail "close-at-once: exit code $status"
grep -qxF "smoke-closed: Korvel Depot One" "$work/close-at-once.out" || fail "close-at-once: got '$(cat "$work/close-at-once.out")'"
close_asked_script='
  window.addEventListener("depotone.closeRequest", (event) => {
    event.preventDefault();
    // The title reaches the window some time after it is set: it is set well
    // before the page closes the window, which then reads it.
    setTimeout(() => { document.title = "asked"; }, 500);
    setTimeout(() => window.webkit.messageHandlers.depotone.postMessage({cmd: "window_close", args: {}}), 1500);
  });
  return "ready";'
DEPOTONE_SMOKE_CLOSE=1 run_app close-asked "$close_asked_script"
[ "$status" -eq 0 ] || fail "close-asked: exit code $status"
grep -qxF "smoke-closed: asked" "$work/close-asked.out" || fail "close-asked: got '$(cat "$work/close-asked.out")'"

# Without any display the shell reports its failure.
DEPOTONE_SMOKE_SCRIPT='return 1;' "$app" >"$work/no-display.out" 2>"$work/no-display.err"
status=$?
[ "$status" -eq 101 ] || fail "no display: exit code $status, not 101"
grep -qF "Depot One desktop failed: " "$work/no-display.err" || fail "no display: message missing: $(cat "$work/no-display.err")"

if [ "$failures" -ne 0 ]; then
  for f in "$work"/*.err; do echo "--- $(basename "$f")"; tail -n 20 "$f"; done
  exit 1
fi
echo "native smoke: all checks passed"
