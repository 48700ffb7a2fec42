#!/bin/bash
# A long run of the orbenta program on the bundled demo portal: one process
# takes a person's round of journeys (home and news rows opened, live TV,
# radio, on-demand, the community clip, the gallery, the personal centre)
# ROUNDS times, and the program's memory, threads and open files are read
# after each round, once the round's last screen has been written.
# Goals: memory after the first round < 150 MB, growth over the next rounds
# < 5 MB, threads < 30, no growth of open files.
#
# Usage: bench/longrun.sh [-n ROUNDS] [ORBENTA_BINARY]   (default: 10 rounds, build/bench/orbenta)
# Build a release binary first (see bench/startup.sh).
set -eu
rounds=10
if [ "${1:-}" = "-n" ]; then
  rounds=$2
  shift 2
fi
bin=${1:-build/bench/orbenta}
[ -x "$bin" ] || { echo "no program at $bin" >&2; exit 1; }
unset ORBENTA_SERVER_ROOT
work=$(mktemp -d)
mkfifo "$work/in"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

"$bin" --sandbox "$work/sandbox" --headless < "$work/in" > "$work/out" 2> "$work/err" &
pid=$!
exec 3> "$work/in"
echo "scroll right
scroll right
tapat 160 300" >&3

round() {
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

sample() {
  local rss threads fds
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  # Proportional: each shared library's pages divided among the processes mapping them.
  pss=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")
  threads=$(awk '/^Threads/ {print $2}' "/proc/$pid/status")
  fds=$(ls "/proc/$pid/fd" | wc -l)
  # The media helpers of open streams are processes of their own: count them too.
  local helpers=0 helperRss=0 c
  for c in $(pgrep -P "$pid" || true); do
    helpers=$((helpers + 1))
    helperRss=$((helperRss + $(awk '/^VmRSS/ {print $2}' "/proc/$c/status" 2>/dev/null || echo 0)))
  done
  echo "$1 $((rss / 1024)) $((pss / 1024)) $threads $fds $helpers $((helperRss / 1024))"
}

echo "round rss_MB pss_MB threads fds helpers helpers_rss_MB"
i=0
while [ "$i" -lt "$rounds" ]; do
  i=$((i + 1))
  round >&3
  echo "png $work/round$i.png" >&3
  until [ -s "$work/round$i.png" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended in round $i" >&2; tail -20 "$work/err" >&2; exit 1; }
    sleep 0.5
  done
  sample "$i"
done | tee "$work/samples"
echo quit >&3
exec 3>&-
wait "$pid" || true
awk 'NR == 1 {first = $2; pss1 = $3; fd1 = $5} {last = $2; threads = ($4 > threads ? $4 : threads); fdn = $5}
     END {printf "after the first round %d MB resident, %d MB proportional (goal < 150), growth over the rest %d MB (goal < 5), threads at most %d (goal < 30), open files %d -> %d (goal: no growth)\n",
          first, pss1, last - first, threads, fd1, fdn}' "$work/samples"
grep -B1 refused "$work/out" | grep -v "^--" || echo "no command refused"
