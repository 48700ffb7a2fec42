#!/bin/sh
# Start-up of the orbenta program against the bundled demo portal, each run a
# first start in a fresh sandbox:
#   from exec  wall time from just before the program is executed to the home
#              tab shown, less the launch screen's 0.5 s pause (includes the
#              loading and relocating of shared libraries before main);
#   to main    from exec to main() (the loader mapping and relocating the
#              shared libraries, and their start-up code);
#   from main  the same from main(), as the program measures it;
#   content    from exec to the home tab's banner and first section rows laid
#              out from the portal's replies, beyond the pause;
#   portal     of the time to content, how long requests waited on the
#              portal's replies (programs that print it);
#   memory     peak resident memory at the home tab, and up to the exit.
# Goals: under 100 ms from exec beyond the pause on a quiet machine, under 50 ms
# to content, under 30 MB.
#
# With several programs (say a build before and after a change) the runs are
# interleaved, one of each in turn, so that the load of a busy machine falls
# alike on all of them; medians are printed per program.
#
# Usage: bench/startup.sh [-n RUNS] [ORBENTA_BINARY ...]   (default: build/bench/orbenta, 10 runs)
# Build a release binary first:
#   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBENTA_TESTS=OFF -DORBENTA_BENCH=ON
#   cmake --build build/bench --target orbenta -j6
set -eu
runs=10
if [ "${1:-}" = "-n" ]; then
  runs=$2
  shift 2
fi
[ "$#" -gt 0 ] || set -- build/bench/orbenta
for bin in "$@"; do
  [ -x "$bin" ] || { echo "no program at $bin" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed for the peak memory to exit" >&2; exit 1; }
unset ORBENTA_SERVER_ROOT
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

i=0
while [ "$i" -lt "$runs" ]; do
  i=$((i + 1))
  b=0
  for bin in "$@"; do
    b=$((b + 1))
    start=$(date +%s%6N)
    line=$(/usr/bin/time -f "exit_rss_kb=%M" -o "$work/time" "$bin" --sandbox "$work/s$i-$b" --measure-startup | grep home_shown_ms)
    # Older programs print the moment in milliseconds, newer ones in microseconds.
    shown=$(echo "$line" | sed -n 's/.*home_shown_epoch_us=\([0-9]*\).*/\1/p')
    [ -n "$shown" ] || shown=$(($(echo "$line" | sed -n 's/.*home_shown_epoch_ms=\([0-9]*\).*/\1/p') * 1000))
    inproc=$(echo "$line" | sed -n 's/.*beyond_pause_ms=\([0-9.]*\).*/\1/p')
    rss=$(echo "$line" | sed -n 's/.*peak_rss_kb=\([0-9]*\).*/\1/p')
    exitrss=$(sed -n 's/.*exit_rss_kb=\([0-9]*\).*/\1/p' "$work/time")
    content=$(echo "$line" | sed -n 's/.*content_shown_epoch_us=\([0-9]*\).*/\1/p')
    [ -n "$content" ] || content=$shown
    portal=$(echo "$line" | sed -n 's/.*content_portal_ms=\([0-9.]*\).*/\1/p')
    mainat=$(echo "$line" | sed -n 's/.*main_epoch_us=\([0-9]*\).*/\1/p')
    echo "$(( (shown - start) / 1000 - 500 )) $inproc $rss $exitrss $(( (content - start) / 1000 - 500 )) ${portal:--1} $(( (mainat - start) / 1000 ))" >> "$work/results$b"
  done
done

b=0
for bin in "$@"; do
  b=$((b + 1))
  echo "$bin ($runs runs):"
  for column in 5 6 1 7 2 3 4; do
    sort -n -k "$column,$column" "$work/results$b" | awk -v c="$column" '
      { v[NR] = $c }
      END {
        m = v[int((NR + 1) / 2)]
        if (c == 5) printf "  from exec to the home tab'"'"'s banner and rows, beyond the 0.5 s pause: median %d ms, best %d, worst %d (goal < 50 ms)\n", m, v[1], v[NR]
        if (c == 6 && m >= 0) printf "    of which requests waited on the portal: median %.1f ms\n", m
        if (c == 1) printf "  from exec to home tab, beyond the 0.5 s pause: median %d ms, best %d, worst %d (goal < 100 ms)\n", m, v[1], v[NR]
        if (c == 7) printf "    of which from exec to main (loading the libraries): median %d ms, best %d, worst %d\n", m, v[1], v[NR]
        if (c == 2) printf "  from main to home tab, beyond the 0.5 s pause: median %.1f ms, best %.1f, worst %.1f\n", m, v[1], v[NR]
        if (c == 3) printf "  peak memory at the home tab: median %.1f MB, worst %.1f MB (goal < 30 MB)\n", m / 1024, v[NR] / 1024
        if (c == 4) printf "  peak memory to exit: median %.1f MB, worst %.1f MB\n", m / 1024, v[NR] / 1024
      }'
  done
done
