#!/usr/bin/env bash
# Runs the benchmarks of the given build folder one after another and keeps
# what they print in <build>/bench-results.txt. Every figure is printed as
# engine / plain / ratio with the lowest and highest ratio of its rounds (see
# bench/support/figure_reporter.hpp). The generated databases are kept in
# $DEPOTONE_BENCH_CACHE (default: ~/.cache/depotone-bench) and reused by
# later runs: the 1,000,000-movement files take minutes to make.
#   run-benches.sh [BUILD [MOVEMENTS]]
# With MOVEMENTS (100000 or 1000000) only the figures taken on the generated
# file of that size run.
set -euo pipefail
build="${1:-build-bench}"
size="${2:-}"
cd "$(dirname "$0")/.."
export DEPOTONE_BENCH_CACHE="${DEPOTONE_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/depotone-bench}"
results="$build/bench-results.txt"
: > "$results"
filter=()
if [[ -n "$size" ]]; then
  [[ "$size" == 100000 || "$size" == 1000000 ]] || { echo "MOVEMENTS is 100000 or 1000000" >&2; exit 2; }
  filter=(--benchmark_filter="movements:$size/")
fi
started=$SECONDS

{
  echo "== $(date -u '+%Y-%m-%d %H:%M:%S UTC'), load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"
  echo "== generated databases in $DEPOTONE_BENCH_CACHE${size:+, only the figures at $size movements}"
} | tee -a "$results"

for bench in open_database_bench output_memory_bench posting_bench listings_bench backup_bench inventory_bench \
  sign_in_bench; do
  # Without a size, the benchmarks that take none; with one, only the others.
  if [[ -n "$size" && ( "$bench" == inventory_bench || "$bench" == sign_in_bench ) ]]; then continue; fi
  echo "== $bench" | tee -a "$results"
  "$build/bench/$bench" "${filter[@]}" 2>&1 | tee -a "$results"
done
# The operation form in Chromium against this build's test host; it makes its
# own small file, so it runs only without a size.
if [[ -z "$size" ]]; then
  echo "== operation_form_bench" | tee -a "$results"
  node bench/operation_form_bench.mjs "$build/depotone-testhost" 2>&1 | tee -a "$results"
fi
echo "== load at the end: $(cut -d' ' -f1-3 /proc/loadavg), $(( (SECONDS - started) / 60 )) minutes" | tee -a "$results"
