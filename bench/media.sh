#!/bin/sh
# Media start against the bare engine, and the memory of the engine's
# processes: runs bench_mediastart (see its head) of one or more builds in
# turn, RUNS times each, so that the load of a busy machine falls alike on
# all of them, and prints per build the medians of the runs:
#   tv_first_picture, clip_first_picture, radio_playing: ours and the floor
#   (a bare playbin on the same stream) in ms, their ratio and the goal (<= 1.5);
#   first_stream_after_page: the first picture of a TV channel in an engine
#   with no helper yet after a web page against before any page (the page
#   must not make the helper build GStreamer's registry anew; goal <= 1.2);
#   memory (PSS, MiB): the program before any stream, the program and the
#   engine's processes while a clip plays, and after it closed (the helper
#   waiting for the next stream counted).
# The floor is the first build's bench_playbin for every build.
#
# Usage: bench/media.sh [-n RUNS] [-r ROUNDS] [BENCH_MEDIASTART ...]
#   (default: build/bench/bench_mediastart, 3 runs of 5 rounds)
# Pin it to quiet cores, e.g. taskset -c 4,5 bench/media.sh -n 3 build/bench/bench_mediastart /tmp/base/build/bench/bench_mediastart
set -eu
runs=3
rounds=5
while [ "$#" -gt 0 ]; do
  case "$1" in
    -n) runs=$2; shift 2 ;;
    -r) rounds=$2; shift 2 ;;
    *) break ;;
  esac
done
[ "$#" -gt 0 ] || set -- build/bench/bench_mediastart
for bin in "$@"; do
  [ -x "$bin" ] || { echo "no program at $bin" >&2; exit 1; }
done
ORBENTA_BENCH_FLOOR=${ORBENTA_BENCH_FLOOR:-$(dirname "$1")/bench_playbin}
[ -x "$ORBENTA_BENCH_FLOOR" ] || { echo "no floor program at $ORBENTA_BENCH_FLOOR" >&2; exit 1; }
export ORBENTA_BENCH_FLOOR
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

i=0
while [ "$i" -lt "$runs" ]; do
  i=$((i + 1))
  b=0
  for bin in "$@"; do
    b=$((b + 1))
    "$bin" "$rounds" >> "$work/results$b"
  done
done

# The median of the numbers on standard input.
median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# The median over the runs of FIELD on the lines starting with NAME.
field() {
  grep "^$1 " "$2" | tr ' ' '\n' | sed -n "s/^$3=//p" | median
}

b=0
for bin in "$@"; do
  b=$((b + 1))
  r="$work/results$b"
  echo "$bin (medians of $runs runs of $rounds rounds):"
  for name in tv_first_picture clip_first_picture radio_playing; do
    printf '  %-19s ours %7s ms  floor %7s ms  ratio %5s  goal <= 1.5\n' "$name" \
      "$(field $name "$r" ours)" "$(field $name "$r" floor)" "$(field $name "$r" ratio)"
  done
  printf '  %-19s after a page %7s ms  before any page %7s ms  ratio %5s  goal <= 1.2\n' first_stream_after_page \
    "$(field first_stream_after_page "$r" ours)" "$(field first_stream_after_page "$r" floor)" \
    "$(field first_stream_after_page "$r" ratio)"
  printf '  memory (PSS MiB)    before: program %s | clip playing: program %s + engine %s = %s | after: program %s + engine %s = %s\n' \
    "$(field memory "$r" program_before)" "$(field memory "$r" program_playing)" "$(field memory "$r" engine_playing)" \
    "$(field memory "$r" total_playing)" "$(field memory "$r" program_after)" "$(field memory "$r" engine_after)" \
    "$(field memory "$r" total_after)"
done
