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
. "$(dirname "$0")/lib.sh"
runs=10
bench_options "-n=runs" "$@"
shift "$bench_shifted"
[ "$#" -gt 0 ] || set -- build/bench/orbenta
bench_check_programs "$@"
[ -x /usr/bin/time ] || bench_fail "GNU time (/usr/bin/time) is needed for the peak memory to exit"
unset ORBENTA_SERVER_ROOT
bench_workdir

run() {
  start=$(date +%s%6N)
  line=$(/usr/bin/time -f "exit_rss_kb=%M" -o "$work/time" "$3" --sandbox "$work/s$1-$2" --measure-startup | grep home_shown_ms)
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
  echo "$(( (shown - start) / 1000 - 500 )) $inproc $rss $exitrss $(( (content - start) / 1000 - 500 )) ${portal:--1} $(( (mainat - start) / 1000 ))" >> "$work/results$2"
}
bench_interleave "$runs" run "$@"

# Kilobytes as mebibytes.
mib() {
  awk -v kb="$1" 'BEGIN { print kb / 1024 }'
}

b=0
for bin in "$@"; do
  b=$((b + 1))
  r="$work/results$b"
  echo "$bin ($runs runs):"
  for column in 5 6 1 7 2 3 4; do
    m=$(bench_column "$r" "$column" | bench_median)
    range=$(bench_column "$r" "$column" | bench_range)
    low=${range% *}
    high=${range#* }
    case $column in
      5) printf "  from exec to the home tab's banner and rows, beyond the 0.5 s pause: median %.0f ms, best %.0f, worst %.0f (goal < 50 ms)\n" "$m" "$low" "$high" ;;
      6) [ "$low" = "-1" ] || printf "    of which requests waited on the portal: median %.1f ms\n" "$m" ;;
      1) printf "  from exec to home tab, beyond the 0.5 s pause: median %.0f ms, best %.0f, worst %.0f (goal < 100 ms)\n" "$m" "$low" "$high" ;;
      7) printf "    of which from exec to main (loading the libraries): median %.0f ms, best %.0f, worst %.0f\n" "$m" "$low" "$high" ;;
      2) printf "  from main to home tab, beyond the 0.5 s pause: median %.1f ms, best %.1f, worst %.1f\n" "$m" "$low" "$high" ;;
      3) printf "  peak memory at the home tab: median %.1f MB, worst %.1f MB (goal < 30 MB)\n" "$(mib "$m")" "$(mib "$high")" ;;
      4) printf "  peak memory to exit: median %.1f MB, worst %.1f MB\n" "$(mib "$m")" "$(mib "$high")" ;;
    esac
  done
done
