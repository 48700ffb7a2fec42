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
runs=5
cpus=$(taskset -pc $$ | sed 's/.*: //')
while [ "$#" -gt 0 ]; do
  case "$1" in
    -n) runs=$2; shift 2 ;;
    -c) cpus=$2; shift 2 ;;
    *) break ;;
  esac
done
[ "$#" -gt 0 ] || set -- build/bench/bench_http
for bin in "$@"; do
  [ -x "$bin" ] || { echo "no program at $bin" >&2; exit 1; }
done
# The last core of the list (a list like 0-3,6,7).
one=$(echo "$cpus" | tr ',' '\n' | tail -n 1 | sed 's/.*-//')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The first "CPU, all threads of both sides" ratio a run prints.
ratio() {
  grep -m 1 'CPU, all threads of both sides *[0-9.]*x' | sed 's/.*sides *\([0-9.]*\)x.*/\1/'
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'
}

i=0
while [ "$i" -lt "$runs" ]; do
  i=$((i + 1))
  b=0
  for bin in "$@"; do
    b=$((b + 1))
    # (The Google benchmark part is skipped; its complaint about that is dropped.)
    taskset -c "$cpus" "$bin" --benchmark_filter=NONE --unpinned-only 2>"$work/err" | ratio >> "$work/unpinned$b"
    grep -v 'Failed to match any benchmarks' "$work/err" >&2 || true
    taskset -c "$one" "$bin" --benchmark_filter=NONE 2>"$work/err" | ratio >> "$work/pinned$b"
    grep -v 'Failed to match any benchmarks' "$work/err" >&2 || true
    echo "run $i, $bin: unpinned $(tail -n 1 "$work/unpinned$b")x, pinned $(tail -n 1 "$work/pinned$b")x" >&2
  done
done

echo "CPU of all threads of both sides, FCHTTPClient / bare libcurl (median of $runs runs; unpinned on cores $cpus, pinned on core $one):"
b=0
for bin in "$@"; do
  b=$((b + 1))
  echo "  $bin: unpinned $(median < "$work/unpinned$b")x (goal <= 1.5x), pinned $(median < "$work/pinned$b")x (goal <= 1.2x)"
done
