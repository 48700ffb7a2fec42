#!/bin/sh
# Start-up of the orbenta program against the bundled demo portal: the time
# from process start to the home tab shown, less the launch screen's 0.5 s
# pause, and the peak memory. Goal: under 150 ms beyond the pause, under 40 MB.
#
# Usage: bench/startup.sh [ORBENTA_BINARY] [RUNS]
# Build a release binary first, e.g.
#   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DORBENTA_TESTS=OFF -DORBENTA_BENCH=OFF
#   cmake --build build-rel --target orbenta -j8
set -eu
bin=${1:-build-rel/orbenta}
runs=${2:-10}
[ -x "$bin" ] || { echo "no program at $bin" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

i=0
while [ "$i" -lt "$runs" ]; do
  i=$((i + 1))
  # A fresh sandbox each run, so every run is a first start.
  start=$(date +%s%3N)
  line=$(env -u ORBENTA_SERVER_ROOT "$bin" --sandbox "$work/s$i" --measure-startup)
  shown=$(echo "$line" | sed -n 's/.*home_shown_epoch_ms=\([0-9]*\).*/\1/p')
  rss=$(echo "$line" | sed -n 's/.*peak_rss_kb=\([0-9]*\).*/\1/p')
  inproc=$(echo "$line" | sed -n 's/.*beyond_pause_ms=\([0-9.]*\).*/\1/p')
  echo "$((shown - start - 500)) $inproc $rss" >> "$work/results"
done

sort -n "$work/results" | awk -v runs="$runs" '
  { beyond[NR] = $1; inproc[NR] = $2; if ($3 > rss) rss = $3 }
  END {
    median = beyond[int((NR + 1) / 2)]
    printf "runs: %d\n", runs
    printf "process start to home tab, beyond the 0.5 s pause: median %d ms, best %d ms, worst %d ms (goal < 150 ms)\n", median, beyond[1], beyond[NR]
    printf "peak memory: %.1f MB (goal < 40 MB)\n", rss / 1024
  }'
