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
. "$(dirname "$0")/lib.sh"
runs=3
rounds=5
bench_options "-n=runs -r=rounds" "$@"
shift "$bench_shifted"
[ "$#" -gt 0 ] || set -- build/bench/bench_mediastart
bench_check_programs "$@"
ORBENTA_BENCH_FLOOR=${ORBENTA_BENCH_FLOOR:-$(dirname "$1")/bench_playbin}
[ -x "$ORBENTA_BENCH_FLOOR" ] || bench_fail "no floor program at $ORBENTA_BENCH_FLOOR"
export ORBENTA_BENCH_FLOOR
bench_workdir

run() {
  "$3" "$rounds" >> "$work/results$2"
}
bench_interleave "$runs" run "$@"

# The median over the runs of FIELD on the lines starting with NAME.
field() {
  grep "^$1 " "$2" | tr ' ' '\n' | sed -n "s/^$3=//p" | bench_median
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
