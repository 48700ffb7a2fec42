#!/bin/sh
# Taps to content of the orbenta program against the bundled demo portal, each
# run a first start in a fresh sandbox (the program's --measure-taps):
#   news     the 资讯 tab's first visit: from the tap to the rows of its first
#            list laid out;
#   comment  发送 on a comment: from the tap to the comment list refreshed
#            with the new comment laid out.
# For each, the time from the input event to the end of the first run-loop turn
# that finds the content laid out, and of that what the program adds beyond the
# portal's replies (the time no request of the program was waiting on the
# portal). Goal: under 50 ms beyond the replies.
#
# With several programs (say a build before and after a change) the runs are
# interleaved, one of each in turn, so that the load of a busy machine falls
# alike on all of them; medians are printed per program.
#
# Usage: bench/taps.sh [-n RUNS] [ORBENTA_BINARY ...]   (default: build/bench/orbenta, 10 runs)
# Build a release binary first (see bench/startup.sh).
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
unset ORBENTA_SERVER_ROOT
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

i=0
while [ "$i" -lt "$runs" ]; do
  i=$((i + 1))
  b=0
  for bin in "$@"; do
    b=$((b + 1))
    if ! timeout 60 "$bin" --sandbox "$work/s$i-$b" --measure-taps > "$work/out" 2> "$work/err"; then
      echo "$bin: run $i failed:" >&2
      cat "$work/err" >&2
      exit 1
    fi
    for tap in news comment; do
      line=$(grep "^tap=$tap " "$work/out") || { echo "$bin: no $tap timing in run $i" >&2; cat "$work/err" >&2; exit 1; }
      total=$(echo "$line" | sed -n 's/.* total_ms=\([0-9.]*\).*/\1/p')
      portal=$(echo "$line" | sed -n 's/.* portal_ms=\([0-9.]*\).*/\1/p')
      beyond=$(echo "$line" | sed -n 's/.* beyond_reply_ms=\([-0-9.]*\).*/\1/p')
      echo "$total $portal $beyond" >> "$work/$tap$b"
    done
  done
done

median() {
  sort -n -k "$2,$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { printf "%.1f", v[int((NR + 1) / 2)] }'
}

b=0
for bin in "$@"; do
  b=$((b + 1))
  echo "$bin ($runs runs):"
  for tap in news comment; do
    case $tap in
      news) what="资讯 first visit to its first list's rows" ;;
      comment) what="发送 on a comment to the list refreshed" ;;
    esac
    best=$(sort -n -k 3,3 "$work/$tap$b" | awk 'NR == 1 { printf "%.1f", $3 }')
    worst=$(sort -n -k 3,3 "$work/$tap$b" | awk '{ w = $3 } END { printf "%.1f", w }')
    echo "  $what: median $(median "$work/$tap$b" 1) ms from the tap, of which the portal's replies $(median "$work/$tap$b" 2) ms;"
    echo "    beyond the replies: median $(median "$work/$tap$b" 3) ms, best $best, worst $worst (goal < 50 ms)"
  done
done
