#!/usr/bin/env bash
# Runs the benchmarks of the given build folder one after another and keeps
# what they print in <build>/bench-results.txt. Every figure is printed as
# engine / plain / ratio (see bench/support/side_by_side.hpp). The generated
# databases are kept in $DEPOTONE_BENCH_CACHE (default: ~/.cache/depotone-bench)
# and reused by later runs: the 1,000,000-movement file takes minutes to make.
set -euo pipefail
build="${1:-build-bench}"
cd "$(dirname "$0")/.."
export DEPOTONE_BENCH_CACHE="${DEPOTONE_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/depotone-bench}"
results="$build/bench-results.txt"
: > "$results"

{
  echo "== $(date -u '+%Y-%m-%d %H:%M:%S UTC'), load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"
  echo "== generated databases in $DEPOTONE_BENCH_CACHE"
} | tee -a "$results"

for bench in open_database_bench output_memory_bench posting_bench listings_bench backup_bench inventory_bench \
  sign_in_bench; do
  echo "== $bench" | tee -a "$results"
  "$build/bench/$bench" --benchmark_counters_tabular=true 2>&1 | tee -a "$results"
done
echo "== load at the end: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$results"
