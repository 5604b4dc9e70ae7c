#!/usr/bin/env bash
# Runs every test suite against the given build folder.
set -euo pipefail
build="$1"
cd "$(dirname "$0")/.."
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export GSETTINGS_BACKEND=memory

echo "== C++ tests"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

if [ -f ui/package.json ]; then
  echo "== Interface unit tests"
  (cd ui && npx vitest run)
  if [ -x "$build/depotone-testhost" ] && [ -d ui/e2e ]; then
    echo "== End-to-end tests"
    (cd ui && DEPOTONE_TESTHOST="$PWD/../$build/depotone-testhost" node e2e/run.mjs)
  fi
fi
