#!/bin/sh
# The web engine's figures, from bench_webengine (see bench/bench_webengine.cpp),
# each run a fresh process with a fresh sandbox:
#   first article  from the engine starting (its module, private display and
#                  processes) to the first article page painted; goal < 1000 ms;
#   warm ratio     an article page loaded and painted by our web view over the
#                  same page in a bare WebKit view of the same size, both warm,
#                  interleaved in one process; goal <= 1.2; "same view": one view
#                  loads article after article; "new view": a view made for each
#                  article, as the article screen does;
#   ours, bare     the two warm times behind each ratio (ms).
#
# With several bench programs (say a build before and after a change) the runs
# are interleaved, one of each in turn, so that the load of a busy machine
# falls alike on all of them; medians are printed per program.
#
# Usage: bench/webengine.sh [-n RUNS] [BENCH_WEBENGINE ...]   (default: build/bench/bench_webengine, 5 runs)
# Each program needs liborbenta_webkit.so beside it (the release build puts it there).
set -eu
. "$(dirname "$0")/lib.sh"
runs=5
bench_options "-n=runs" "$@"
shift "$bench_shifted"
[ "$#" -gt 0 ] || set -- build/bench/bench_webengine
bench_check_programs "$@"
bench_workdir

run() {
  out="$work/$2.$1.json"
  if ! "$3" --benchmark_filter='Cold|OursOverBare' --benchmark_format=json >"$out" 2>"$work/$2.$1.err"; then
    echo "run $1 of $3 failed:" >&2
    tail -n 5 "$work/$2.$1.err" >&2
    exit 1
  fi
}
bench_interleave "$runs" run "$@"

b=0
for bin in "$@"; do
  b=$((b + 1))
  python3 - "$bin" "$work" "$b" <<'EOF'
import glob, json, statistics, sys
binary, work, index = sys.argv[1], sys.argv[2], sys.argv[3]
cold = []
warm = {"same view": ([], [], []), "new view": ([], [], [])}
for path in sorted(glob.glob(f"{work}/{index}.*.json")):
    for run in json.load(open(path))["benchmarks"]:
        if run.get("error_occurred"):
            print(f"{binary}: {run['name']}: {run.get('error_message', 'failed')}")
            continue
        name = run["name"]
        if name.startswith("BM_EngineColdStartToFirstArticleDrawn"):
            cold.append(run["real_time"])
        for variant, prefix in (("same view", "BM_WarmArticleOursOverBareEngine"), ("new view", "BM_NewViewArticleOursOverBareEngine")):
            if name.startswith(prefix):
                for values, key in zip(warm[variant], ("ratio", "ours_ms", "bare_ms")):
                    values.append(run[key])
# The median of lib.sh (statistics.median also takes the mean of the two middle values).
def median(values):
    return statistics.median(values) if values else float("nan")
print(binary)
print(f"  first article          {median(cold):7.0f} ms  (goal < 1000 ms)  runs: {' '.join(f'{v:.0f}' for v in cold)}")
for variant, (ratio, ours, bare) in warm.items():
    if not ratio:
        continue
    print(f"  warm ratio, {variant:9s}  {median(ratio):7.2f}     (goal <= 1.20)    runs: {' '.join(f'{v:.2f}' for v in ratio)}")
    print(f"    ours / bare          {median(ours):7.1f} / {median(bare):.1f} ms")
EOF
done
