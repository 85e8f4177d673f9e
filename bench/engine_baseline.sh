#!/usr/bin/env bash
# Playback overhead and Stop(false) latency of today's engine against the
# engine of REF, in one run: bench_engine is built a second time on REF's
# engine sources, both programs run in turn RUNS times (3), and every figure of
# today's is printed beside REF's (best and median of the runs) with their ratio.
# The two take turns at going first, so that load which comes and goes on a
# shared machine does not always fall on the same one; the machine's load is
# printed before every run. A thread that only wakes as often as the music
# output's is measured in both programs alike: how far its ratio strays
# from 1 is how far the machine alone moves the figures.
#   bash bench/engine_baseline.sh REF [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ref=${1:?usage: bench/engine_baseline.sh REF [BUILD_DIR]}
build=${2:-$root/build}
base=$build/engine-baseline/src
rm -rf "$build/engine-baseline"
mkdir -p "$build/engine-baseline"
git -C "$root" archive "$ref" src | tar -x -C "$build/engine-baseline"
cmake -S "$root" -B "$build" -DKIVORA_BENCH=ON -DKIVORA_ENGINE_BASELINE="$base" > /dev/null
cmake --build "$build" -j 2 --target bench_engine bench_engine_baseline
# BareWakeups is the same code in both programs: its ratio is the noise.
filter='PlaybackOverhead|StopLatency|BareWakeups'
runs=${RUNS:-3}
load() { cut -d' ' -f1-3 /proc/loadavg; }
run() { # which (base or new), program, run number
  echo "run $3 $1: load $(load) on $(nproc) cores"
  "$2" --benchmark_filter="$filter" --benchmark_format=json > "$build/engine-baseline/$1-$3.json" 2> /dev/null
}
for i in $(seq "$runs"); do
  if (( i % 2 )); then
    run base "$build/bench/bench_engine_baseline" "$i"
    run new "$build/bench/bench_engine" "$i"
  else
    run new "$build/bench/bench_engine" "$i"
    run base "$build/bench/bench_engine_baseline" "$i"
  fi
done
echo "load after the runs: $(load)"
python3 - "$build/engine-baseline" "$ref" "$runs" <<'PY'
import json, statistics, sys
folder, ref = sys.argv[1], sys.argv[2]
def figures(kind):
    runs = {}
    for i in range(1, int(sys.argv[3]) + 1):
        for b in json.load(open(f"{folder}/{kind}-{i}.json"))["benchmarks"]:
            for key, value in b.items():
                if key.endswith("_ms") or key.endswith("_per_s") or key.endswith("_per_audio_s"):
                    runs.setdefault((b["name"].split("/")[0], key), []).append(value)
    return runs
# A shared machine adds load to some runs only: the best run shows the cost
# itself, the median what a busy box sees. What a wake-up costs drifts over
# minutes on a virtual machine; the two programs of one run ran one right
# after the other, so the median of the per-run ratios ("paired") sees the
# least of that drift.
base, new = figures("base"), figures("new")
print(f"{'figure':50} {'best today':>10} {ref[:9]:>9} {'ratio':>6} {'median today':>12} {ref[:9]:>9} {'ratio':>6} {'paired':>6}")
for key in sorted(new):
    if key not in base or "memcpy" in key[1]:
        continue
    b, n = base[key], new[key]
    row = f"{key[0].removeprefix('BM_') + ' ' + key[1]:50}"
    for pick in (min, statistics.median):
        row += f" {pick(n):10.3f} {pick(b):9.3f} {pick(n) / pick(b) if pick(b) else 0:6.2f}"
    pairs = [x / y for x, y in zip(n, b) if y]
    row += f" {statistics.median(pairs) if pairs else 0:6.2f}"
    print(row)
PY
