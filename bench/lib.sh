# What every benchmark script shares (sourced, POSIX sh): its options, the check of the
# programs it runs, its scratch folder, the loop that runs several builds in turn so that
# the load of a busy machine falls alike on all of them, and the median.

# Prints a usage error and ends the script.
bench_fail() {
  echo "$(basename "$0"): $*" >&2
  exit 2
}

# bench_options OPTIONS ARGS...: reads the leading options of ARGS into shell variables.
# OPTIONS lists them as "-n=runs -r=rounds -w=window!": an option named with "!" is a flag
# (its variable becomes 1), any other takes the next argument as its value. An option not
# in OPTIONS is an error. bench_shifted is then the count of arguments read: the caller
# shifts them off ("shift "$bench_shifted"") and the programs to run remain.
bench_options() {
  bench_spec=$1
  shift
  bench_shifted=0
  while [ "$#" -gt 0 ]; do
    case "$1" in
      -*) ;;
      *) return 0 ;;
    esac
    bench_found=
    for bench_item in $bench_spec; do
      [ "$1" = "${bench_item%%=*}" ] || continue
      bench_found=${bench_item#*=}
      break
    done
    case "$bench_found" in
      "") bench_fail "unknown option $1" ;;
      *!)
        eval "${bench_found%!}=1"
        shift
        bench_shifted=$((bench_shifted + 1))
        ;;
      *)
        [ "$#" -ge 2 ] || bench_fail "$1 needs a value"
        eval "$bench_found=\$2"
        shift 2
        bench_shifted=$((bench_shifted + 2))
        ;;
    esac
  done
}

# Every argument is a program that can be run.
bench_check_programs() {
  for bench_bin in "$@"; do
    [ -x "$bench_bin" ] || bench_fail "no program at $bench_bin"
  done
}

# A scratch folder in $work, removed when the script ends.
bench_workdir() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# bench_interleave RUNS COMMAND PROGRAM...: RUNS rounds, each running COMMAND once for
# every PROGRAM in turn as "COMMAND RUN INDEX PROGRAM" (RUN and INDEX count from 1).
bench_interleave() {
  bench_runs=$1
  bench_command=$2
  shift 2
  bench_run=0
  while [ "$bench_run" -lt "$bench_runs" ]; do
    bench_run=$((bench_run + 1))
    bench_index=0
    for bench_bin in "$@"; do
      bench_index=$((bench_index + 1))
      "$bench_command" "$bench_run" "$bench_index" "$bench_bin"
    done
  done
}

# The median of the numbers on standard input, one a line: the middle one, or the mean of
# the two middle ones when their count is even; "-" when there are none.
bench_median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The lowest and highest of the numbers on standard input, as "LOWEST HIGHEST".
bench_range() {
  sort -g | awk 'NR == 1 { low = $1 } { high = $1 } END { if (NR) print low, high; else print "- -" }'
}

# Column N (counted from 1, blank separated) of FILE, one value a line.
bench_column() {
  awk -v c="$2" '{ print $c }' "$1"
}
