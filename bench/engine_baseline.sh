#!/usr/bin/env bash
# Playback overhead and Stop(false) latency of today's engine against the
# engine of REF, in one run: bench_engine is built a second time on REF's
# engine sources, both programs run in turn RUNS times (3), and every figure of
# today's is printed beside REF's (best and median of the runs) with their ratio.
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
filter='PlaybackOverhead|StopLatency'
runs=${RUNS:-3}
for i in $(seq "$runs"); do
  "$build/bench/bench_engine_baseline" --benchmark_filter="$filter" --benchmark_format=json \
    > "$build/engine-baseline/base-$i.json" 2> /dev/null
  "$build/bench/bench_engine" --benchmark_filter="$filter" --benchmark_format=json \
    > "$build/engine-baseline/new-$i.json" 2> /dev/null
done
python3 - "$build/engine-baseline" "$ref" "$runs" <<'PY'
import json, statistics, sys
folder, ref = sys.argv[1], sys.argv[2]
def figures(kind):
    runs = {}
    for i in range(1, int(sys.argv[3]) + 1):
        for b in json.load(open(f"{folder}/{kind}-{i}.json"))["benchmarks"]:
            for key, value in b.items():
                if key.endswith("_ms") or key.endswith("_per_audio_s"):
                    runs.setdefault((b["name"].split("/")[0], key), []).append(value)
    return runs
# A shared machine adds load to some runs only: the best run shows the cost
# itself, the median what a busy box sees.
base, new = figures("base"), figures("new")
print(f"{'figure':50} {'best today':>10} {ref[:9]:>9} {'ratio':>6} {'median today':>12} {ref[:9]:>9} {'ratio':>6}")
for key in sorted(new):
    if key not in base or "memcpy" in key[1]:
        continue
    b, n = base[key], new[key]
    row = f"{key[0].removeprefix('BM_') + ' ' + key[1]:50}"
    for pick in (min, statistics.median):
        row += f" {pick(n):10.3f} {pick(b):9.3f} {pick(n) / pick(b) if pick(b) else 0:6.2f}"
    print(row)
PY
