#!/usr/bin/env bash
# What the desktop window costs: the CPU of the program's own process, as a
# share of one core, while its window shows a screen for a few seconds on a
# display server of the run's own (a private Xvfb), the screen at 320 × 568
# points, scale 2:
#   idle:    the home tab, nothing touched (goal < 1 %);
#   scanner: the QR scanner page, its line going down the box (goal < 10 %);
#   radio:   the radio page playing a station, its disc turning (goal < 5 %).
# The desktop window's own benchmark (build/bench/bench_display) measures a
# click's way to the window and an idle window of the platform alone.
#
# Usage: bench/window.sh [-n RUNS] [-s SECONDS] build/bench/orbenta [OTHER/orbenta...]
#   default: 3 runs of 10 seconds each page; the builds run in turn, medians printed.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

runs=3
seconds=10
bench_options "-n=runs -s=seconds" "$@"
shift "$bench_shifted"
[ "$#" -gt 0 ] || set -- build/bench/orbenta
bench_check_programs "$@"
command -v Xvfb > /dev/null || bench_fail "Xvfb is needed (xvfb)"
bench_workdir
ticks=$(getconf CLK_TCK)

# The CPU ticks (user and system) of process PID so far.
cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# Sends a command and waits for its screen (the screens come one a command).
say() {
  local before
  before=$(grep -c '^=== end ===' "$run/out" || true)
  echo "$1" >&3
  until [ "$(grep -c '^=== end ===' "$run/out" || true)" -gt "$before" ]; do
    kill -0 "$pid" 2> /dev/null || { echo "the program ended at: $1" >&2; tail -20 "$run/err" >&2; return 1; }
    sleep 0.05
  done
}

# The program's share of a core, in percent, over $seconds from now.
share() {
  local from
  from=$(cpu_ticks "$pid")
  sleep "$seconds"
  awk -v t="$(( $(cpu_ticks "$pid") - from ))" -v hz="$ticks" -v s="$seconds" 'BEGIN { printf "%.1f\n", 100 * t / hz / s }'
}

# One run of BIN: writes "idle scanner radio" to OUT.
run_once() {
  local bin=$1 out=$2 display_pid idle scanner radio
  run=$(mktemp -d -p "$work")
  mkfifo "$run/in"
  Xvfb -displayfd 5 -screen 0 1280x1400x24 -nolisten tcp -extension GLX 5> "$run/display" 2> /dev/null &
  display_pid=$!
  until [ -s "$run/display" ]; do sleep 0.1; done
  DISPLAY=":$(cat "$run/display")" "$bin" --sandbox "$run/sandbox" --mute < "$run/in" > "$run/out" 2> "$run/err" &
  pid=$!
  exec 3> "$run/in"
  until grep -q '^=== end ===' "$run/out" 2> /dev/null; do sleep 0.1; done
  say "scroll right" && say "scroll right" && say "tapat 160 300" && say "tab 0" || return 1
  idle=$(share)
  say "tapimage menu-button-left.png" || return 1
  scanner=$(share)
  say "back" && say "tab 2" && say "tap 电台" && say "tap 兰维交通广播 FM101.8" && say "until media (playing" || return 1
  radio=$(share)
  echo "$idle $scanner $radio" | tee "$out"
  echo quit >&3
  exec 3>&-
  wait "$pid" || true
  kill "$display_pid" 2> /dev/null || true
  wait "$display_pid" 2> /dev/null || true
}

echo "the program's own CPU, % of one core over $seconds s: idle (home tab), scanner (QR page), radio (playing)"
one() {
  echo "== $3, run $1 of $runs"
  run_once "$3" "$work/$2.$1" || exit 1
}
bench_interleave "$runs" one "$@"

echo "== goals (medians of $runs run(s))"
b=0
for bin in "$@"; do
  b=$((b + 1))
  cat "$work/$b".* > "$work/all$b"
  echo "  $bin:"
  printf '    idle     %5s %% (goal < 1)\n' "$(bench_column "$work/all$b" 1 | bench_median)"
  printf '    scanner  %5s %% (goal < 10)\n' "$(bench_column "$work/all$b" 2 | bench_median)"
  printf '    radio    %5s %% (goal < 5)\n' "$(bench_column "$work/all$b" 3 | bench_median)"
done
