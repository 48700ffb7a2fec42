#!/bin/sh
# The HTTP client against bare libcurl (bench_http): CPU time of every thread
# of both sides (the client's and the loopback portal's) per request, as the
# ratio FCHTTPClient / bare libcurl, once with the threads free to run on the
# cores given (unpinned, how the program runs; goal <= 1.5x) and once pinned
# to one of them (goal <= 1.2x).
#
# With several programs (say a build before and after a change) the runs are
# interleaved, one of each in turn, so that the load of a busy machine falls
# alike on all of them; medians of the runs are printed per program.
#
# Usage: bench/http.sh [-n RUNS] [-c CPUS] [BENCH_HTTP_BINARY ...]
#   RUNS: runs of each program and case (default 5); CPUS: the cores for the
#   unpinned case, as taskset takes them (default: all the shell may use); the
#   pinned case uses the last of them. Default binary: build/bench/bench_http.
# Build a release binary first:
#   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBENTA_TESTS=OFF -DORBENTA_BENCH=ON
#   cmake --build build/bench --target bench_http
set -eu
. "$(dirname "$0")/lib.sh"
runs=5
cpus=$(taskset -pc $$ | sed 's/.*: //')
bench_options "-n=runs -c=cpus" "$@"
shift "$bench_shifted"
[ "$#" -gt 0 ] || set -- build/bench/bench_http
bench_check_programs "$@"
# The last core of the list (a list like 0-3,6,7).
one=$(echo "$cpus" | tr ',' '\n' | tail -n 1 | sed 's/.*-//')
bench_workdir

# The first "CPU, all threads of both sides" ratio a run prints.
ratio() {
  grep -m 1 'CPU, all threads of both sides *[0-9.]*x' | sed 's/.*sides *\([0-9.]*\)x.*/\1/'
}

run() {
  # (The Google benchmark part is skipped; its complaint about that is dropped.)
  taskset -c "$cpus" "$3" --benchmark_filter=NONE --unpinned-only 2>"$work/err" | ratio >> "$work/unpinned$2"
  grep -v 'Failed to match any benchmarks' "$work/err" >&2 || true
  taskset -c "$one" "$3" --benchmark_filter=NONE 2>"$work/err" | ratio >> "$work/pinned$2"
  grep -v 'Failed to match any benchmarks' "$work/err" >&2 || true
  echo "run $1, $3: unpinned $(tail -n 1 "$work/unpinned$2")x, pinned $(tail -n 1 "$work/pinned$2")x" >&2
}
bench_interleave "$runs" run "$@"

echo "CPU of all threads of both sides, FCHTTPClient / bare libcurl (median of $runs runs; unpinned on cores $cpus, pinned on core $one):"
b=0
for bin in "$@"; do
  b=$((b + 1))
  echo "  $bin: unpinned $(bench_median < "$work/unpinned$b")x (goal <= 1.5x), pinned $(bench_median < "$work/pinned$b")x (goal <= 1.2x)"
done
