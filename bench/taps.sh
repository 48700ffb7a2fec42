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
. "$(dirname "$0")/lib.sh"
runs=10
bench_options "-n=runs" "$@"
shift "$bench_shifted"
[ "$#" -gt 0 ] || set -- build/bench/orbenta
bench_check_programs "$@"
unset ORBENTA_SERVER_ROOT
bench_workdir

run() {
  if ! timeout 60 "$3" --sandbox "$work/s$1-$2" --measure-taps > "$work/out" 2> "$work/err"; then
    echo "$3: run $1 failed:" >&2
    cat "$work/err" >&2
    exit 1
  fi
  for tap in news comment; do
    line=$(grep "^tap=$tap " "$work/out") || { echo "$3: no $tap timing in run $1" >&2; cat "$work/err" >&2; exit 1; }
    total=$(echo "$line" | sed -n 's/.* total_ms=\([0-9.]*\).*/\1/p')
    portal=$(echo "$line" | sed -n 's/.* portal_ms=\([0-9.]*\).*/\1/p')
    beyond=$(echo "$line" | sed -n 's/.* beyond_reply_ms=\([-0-9.]*\).*/\1/p')
    echo "$total $portal $beyond" >> "$work/$tap$2"
  done
}
bench_interleave "$runs" run "$@"

# The median of column $2 of file $1, to a tenth.
median() {
  printf '%.1f' "$(bench_column "$1" "$2" | bench_median)"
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
    range=$(bench_column "$work/$tap$b" 3 | bench_range)
    echo "  $what: median $(median "$work/$tap$b" 1) ms from the tap, of which the portal's replies $(median "$work/$tap$b" 2) ms;"
    printf '    beyond the replies: median %s ms, best %.1f, worst %.1f (goal < 50 ms)\n' "$(median "$work/$tap$b" 3)" "${range% *}" "${range#* }"
  done
done
