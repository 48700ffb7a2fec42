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
# engine's web and network processes, a media helper per open stream) are
# listed beside it with their resident memory, outside the goals.
#
# Usage: bench/longrun.sh [-n ROUNDS] [-r RUNS] [ORBENTA_BINARY...]
#   default: 10 rounds, 1 run, build/bench/orbenta. With several binaries
#   (e.g. before and after a change) the runs take turns: A, B, A, B...;
#   each binary's figures are the medians of its runs.
# Build a release binary first (see bench/startup.sh).
set -eu
rounds=10
runs=1
while [ $# -gt 0 ]; do
  case "$1" in
    -n) rounds=$2; shift 2 ;;
    -r) runs=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || set -- build/bench/orbenta
for bin in "$@"; do
  [ -x "$bin" ] || { echo "no program at $bin" >&2; exit 1; }
done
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

# The children's names with their resident memory, e.g. "Xvfb 77 WebKitWebProcess 169".
children_line() {
  local c name rss line=""
  for c in $(descendants "$1"); do
    name=$(cat "/proc/$c/comm" 2>/dev/null) || continue
    rss=$(awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$c/status" 2>/dev/null) || continue
    line="$line ${name// /_}:${rss:-0}"
  done
  echo "${line:- none}"
}

# One run of ROUNDS rounds of BIN; writes "round rss pss threads peak fds children..." lines to OUT.
run_once() {
  local bin=$1 out=$2 work pid i
  work=$(mktemp -d)
  mkfifo "$work/in"
  "$bin" --sandbox "$work/sandbox" --headless < "$work/in" > "$work/out" 2> "$work/err" &
  pid=$!
  exec 3> "$work/in"
  printf 'scroll right\nscroll right\ntapat 160 300\n' >&3
  : > "$out"
  i=0
  while [ "$i" -lt "$rounds" ]; do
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
    echo "$i $rss $pss $threads $(cat "$work/peak") $fds$(children_line "$pid")" | tee -a "$out"
  done
  grep -B1 refused "$work/out" | grep -v "^--" >&2 || true
  echo quit >&3
  exec 3>&-
  wait "$pid" || true
  rm -rf "$work"
}

echo "the program's own process: rss_MB (resident), pss_MB (proportional), threads (after the round)," \
  "peak (most threads seen during the round), fds; then its child processes with their resident MB"
for run in $(seq 1 "$runs"); do
  b=0
  for bin in "$@"; do
    b=$((b + 1))
    echo "== $bin, run $run of $runs, $rounds rounds"
    echo "round rss_MB pss_MB threads peak fds children(name:rss_MB)"
    run_once "$bin" "$results/$b.$run" || exit 1
  done
done

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

echo
echo "== goals (the program's own process; median of $runs run(s) of $rounds rounds each)"
b=0
for bin in "$@"; do
  b=$((b + 1))
  first=() growth=() pss1=() peak=() fdgrowth=()
  for f in "$results/$b".*; do
    read -r r1 p1 f1 < <(awk 'NR == 1 {print $2, $3, $6}' "$f")
    read -r rn fn < <(awk 'END {print $2, $6}' "$f")
    first+=("$r1") pss1+=("$p1") growth+=($((rn - r1))) fdgrowth+=($((fn - f1)))
    peak+=("$(awk '{m = ($5 > m ? $5 : m); m = ($4 > m ? $4 : m)} END {print m}' "$f")")
  done
  printf '%s:\n' "$bin"
  printf '  memory after round 1   %4d MB resident (goal < 150), %d MB proportional\n' \
    "$(printf '%s\n' "${first[@]}" | median)" "$(printf '%s\n' "${pss1[@]}" | median)"
  printf '  growth, rounds 2-%d    %4d MB resident (goal < 5)\n' "$rounds" "$(printf '%s\n' "${growth[@]}" | median)"
  printf '  threads, at most       %4d (goal < 30)\n' "$(printf '%s\n' "${peak[@]}" | median)"
  printf '  open files, growth     %4d (goal: none)\n' "$(printf '%s\n' "${fdgrowth[@]}" | median)"
done
