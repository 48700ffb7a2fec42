#!/bin/bash
# A long run of the orbenta program on the bundled demo portal: one process
# takes a person's round of journeys (home and news rows opened, live TV,
# radio, on-demand, the community clip, the gallery, the personal centre)
# ROUNDS times, and the program's memory, threads and open files are read
# after each round, once the round's last screen has been written; its
# threads are also counted every 0.2 s during the round (the peak).
#
# The goals hold for the program's own process: resident memory after the
# first round < 150 MB, growth over the next rounds < 5 MB, threads < 30, no
# growth of open files. Its child processes (the private X server, the web
# engine's web and network processes, a media helper per open stream, the
# demo portal) are listed beside it with their resident and proportional
# memory; "all" is the proportional memory of the program and its helpers
# together (without the demo portal, which stands for the city's portal).
# With -w the program shows its window on a display server of the script's
# own (counted in "all" as the program's display), as a person uses it; the
# goal for "all" after 25 minutes of it (-w -m 25) is < 450 MB.
#
# Usage: bench/longrun.sh [-n ROUNDS | -m MINUTES] [-r RUNS] [-w] [ORBENTA_BINARY...]
#   default: 10 rounds, 1 run, no window, build/bench/orbenta. -m: rounds
#   until that many minutes have passed. With several binaries (e.g. before
#   and after a change) the runs take turns: A, B, A, B...; each binary's
#   figures are the medians of its runs.
# Build a release binary first (see bench/startup.sh).
set -eu
. "$(dirname "$0")/lib.sh"
rounds=10
minutes=0
runs=1
window=0
bench_options "-n=rounds -m=minutes -r=runs -w=window!" "$@"
shift "$bench_shifted"
# With minutes, rounds until they have passed.
[ "$minutes" -eq 0 ] || rounds=1000000
[ $# -gt 0 ] || set -- build/bench/orbenta
bench_check_programs "$@"
unset ORBENTA_SERVER_ROOT
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

round_commands() {
  cat <<EOF
tab 0
scroll down 600
tap 晚间新闻 | 今日兰维
wait 2
back
tab 1
scroll down 600
tap 兰维博物馆推出青铜器特展
wait 2
back
tab 2
wait 5
tap 电台
wait 3
tap 点播
wait 1
tap 新闻联播
wait 2
back
tab 3
tap 江边的晚霞太美了
wait 6
tapat 300 120
open VQPagePicViewController
tap 兰维市启动老城区历史街巷保护更新工程 首批十二条街巷年内完工
scroll right
scroll right
back
back
tab 4
tap 关于
back
EOF
}

# Every process below PID (children, their children...).
descendants() {
  local c
  for c in $(pgrep -P "$1" || true); do
    echo "$c"
    descendants "$c"
  done
}

# Proportional memory of a process in kB (each shared page divided among the processes mapping it).
pss_kb() { awk '/^Pss:/ {print $2}' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }

# The children's names with their resident and proportional memory, e.g.
# "Xvfb:77/60 WebKitWebProces:169/120", after the run's display server if any.
children_line() {
  local c name rss line=""
  if [ -n "${display_pid:-}" ]; then
    line=" display:$(awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$display_pid/status")/$(( $(pss_kb "$display_pid") / 1024 ))"
  fi
  for c in $(descendants "$1"); do
    name=$(cat "/proc/$c/comm" 2>/dev/null) || continue
    rss=$(awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$c/status" 2>/dev/null) || continue
    line="$line ${name// /_}:${rss:-0}/$(( $(pss_kb "$c") / 1024 ))"
  done
  echo "${line:- none}"
}

# The proportional memory in MB of the program PID with its helpers, and of
# the display server DISPLAY_PID when there is one; the demo portal (standing
# for the city's portal) is left out.
together_mb() {
  local c total
  total=$(pss_kb "$1")
  if [ -n "${2:-}" ]; then total=$((total + $(pss_kb "$2"))); fi
  for c in $(descendants "$1"); do
    [ "$(cat "/proc/$c/comm" 2>/dev/null)" = "orbenta-demo" ] && continue
    total=$((total + $(pss_kb "$c")))
  done
  echo $((total / 1024))
}

# One run of ROUNDS rounds of BIN; writes "round rss pss threads peak fds children..." lines to OUT.
run_once() {
  local bin=$1 out=$2 work pid i
  work=$(mktemp -d)
  mkfifo "$work/in"
  display_pid=""
  local mode=--headless
  if [ "$window" = 1 ]; then
    # A display server of the run's own, its number read once it listens.
    Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp -extension GLX 5> "$work/display" 2> /dev/null &
    display_pid=$!
    until [ -s "$work/display" ]; do sleep 0.1; done
    export DISPLAY=":$(cat "$work/display")"
    mode=""
  fi
  local started=$SECONDS
  "$bin" --sandbox "$work/sandbox" $mode < "$work/in" > "$work/out" 2> "$work/err" &
  pid=$!
  exec 3> "$work/in"
  printf 'scroll right\nscroll right\ntapat 160 300\n' >&3
  : > "$out"
  i=0
  while [ "$i" -lt "$rounds" ]; do
    if [ "$minutes" -gt 0 ] && [ $((SECONDS - started)) -ge $((minutes * 60)) ]; then break; fi
    i=$((i + 1))
    echo 0 > "$work/peak"
    (
      peak=0
      while [ ! -e "$work/stop" ]; do
        t=$(awk '/^Threads/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
        if [ "${t:-0}" -gt "$peak" ]; then peak=$t; echo "$peak" > "$work/peak"; fi
        sleep 0.2
      done
    ) &
    local sampler=$!
    round_commands >&3
    echo "png $work/round$i.png" >&3
    until [ -s "$work/round$i.png" ]; do
      if ! kill -0 "$pid" 2>/dev/null; then
        touch "$work/stop"; wait "$sampler" || true
        echo "$bin ended in round $i" >&2; tail -20 "$work/err" >&2
        rm -rf "$work"; return 1
      fi
      sleep 0.5
    done
    touch "$work/stop"; wait "$sampler" || true; rm -f "$work/stop"
    local rss pss threads fds
    rss=$(awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$pid/status")
    # Proportional: each shared page divided among the processes mapping it.
    pss=$(awk '/^Pss:/ {print int($2 / 1024)}' "/proc/$pid/smaps_rollup")
    threads=$(awk '/^Threads/ {print $2}' "/proc/$pid/status")
    fds=$(ls "/proc/$pid/fd" | wc -l)
    echo "$i $rss $pss $threads $(cat "$work/peak") $fds $(together_mb "$pid" "$display_pid")" \
      "$(( (SECONDS - started) / 60 ))$(children_line "$pid")" | tee -a "$out"
  done
  grep -B1 refused "$work/out" | grep -v "^--" >&2 || true
  echo quit >&3
  exec 3>&-
  wait "$pid" || true
  if [ -n "$display_pid" ]; then kill "$display_pid" 2> /dev/null || true; wait "$display_pid" 2> /dev/null || true; fi
  rm -rf "$work"
}

echo "the program's own process: rss_MB (resident), pss_MB (proportional), threads (after the round)," \
  "peak (most threads seen during the round), fds; all_MB: the program and its helpers (and display) together," \
  "proportional; the minutes since the start; then its child processes with their resident/proportional MB"
run() {
  echo "== $3, run $1 of $runs, $([ "$minutes" -gt 0 ] && echo "$minutes minutes" || echo "$rounds rounds")$([ "$window" = 1 ] && echo ", in the window")"
  echo "round rss_MB pss_MB threads peak fds all_MB minutes children(name:rss_MB/pss_MB)"
  run_once "$3" "$results/$2.$1" || exit 1
}
bench_interleave "$runs" run "$@"
median() { bench_median; }

echo
echo "== goals (the program's own process; median of $runs run(s))"
b=0
for bin in "$@"; do
  b=$((b + 1))
  first=() growth=() pss1=() peak=() fdgrowth=() alllast=() lastround=() lastminutes=()
  for f in "$results/$b".*; do
    read -r r1 p1 f1 < <(awk 'NR == 1 {print $2, $3, $6}' "$f")
    read -r nn rn fn an mn < <(awk 'END {print $1, $2, $6, $7, $8}' "$f")
    first+=("$r1") pss1+=("$p1") growth+=($((rn - r1))) fdgrowth+=($((fn - f1)))
    alllast+=("$an") lastround+=("$nn") lastminutes+=("$mn")
    peak+=("$(awk '{m = ($5 > m ? $5 : m); m = ($4 > m ? $4 : m)} END {print m}' "$f")")
  done
  printf '%s:\n' "$bin"
  printf '  memory after round 1   %4.0f MB resident (goal < 150), %.0f MB proportional\n' \
    "$(printf '%s\n' "${first[@]}" | median)" "$(printf '%s\n' "${pss1[@]}" | median)"
  printf '  growth, rounds 2-%.0f    %4.0f MB resident (goal < 5)\n' "$(printf '%s\n' "${lastround[@]}" | median)" \
    "$(printf '%s\n' "${growth[@]}" | median)"
  printf '  threads, at most       %4.0f (goal < 30)\n' "$(printf '%s\n' "${peak[@]}" | median)"
  printf '  open files, growth     %4.0f (goal: none)\n' "$(printf '%s\n' "${fdgrowth[@]}" | median)"
  printf '  with its helpers       %4.0f MB proportional after round %.0f, %.0f minutes%s (goal < 450 after 25 minutes in the window)\n' \
    "$(printf '%s\n' "${alllast[@]}" | median)" "$(printf '%s\n' "${lastround[@]}" | median)" \
    "$(printf '%s\n' "${lastminutes[@]}" | median)" "$([ "$window" = 1 ] && echo ", in the window" || echo ", headless")"
done
