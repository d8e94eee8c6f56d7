#!/usr/bin/env bash
# The physics of the peers' bin scene (1000 spheres, sleeping off) compiled to WebAssembly and run in Node,
# side by side with the native build in one run: prints both per-step times and their ratio.
# Needs scripts/build-web.sh to have run once (its library cache); builds the two benchmarks itself.
#   scripts/bench-web.sh [REPETITIONS]
set -euo pipefail
cd "$(dirname "$0")/.."
reps=${1:-3}
[ -f build-web/deps/paths.cmake ] || { echo "bench-web: run scripts/build-web.sh first" >&2; exit 1; }
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target kernelworks_bench -j"${JOBS:-8}" >/dev/null
emcmake cmake -S . -B build-web/cmake -DKERNELWORKS_BENCH=ON >/dev/null
emmake cmake --build build-web/cmake --target kernelworks_physics_bench -j"${JOBS:-8}" >/dev/null
out=$(mktemp -d)
filter='^SpheresVsBareBullet/1000/'
for i in $(seq "$reps"); do
  build/bench/kernelworks_bench --benchmark_filter="$filter" --benchmark_format=json >"$out/native-$i.json"
  # Node 20 needs --no-experimental-fetch for this Emscripten's output outside a page.
  node --no-experimental-fetch build-web/cmake/bench/kernelworks_physics_bench.js --benchmark_filter="$filter" \
    --benchmark_format=json >"$out/wasm-$i.json"
done
python3 - "$out" "$reps" <<'PY'
import json, statistics, sys
out, reps = sys.argv[1], int(sys.argv[2])
def runs(kind):
    rows = [json.load(open(f"{out}/{kind}-{i}.json"))["benchmarks"][0] for i in range(1, reps + 1)]
    return statistics.median(r["world_us"] for r in rows), statistics.median(r["bare_us"] for r in rows)
nw, nb = runs("native")
ww, wb = runs("wasm")
print(f"1000 spheres in a bin, per physics step (median of {reps} runs each, alternating):")
print(f"  engine world   native {nw:8.1f} us   wasm in Node {ww:8.1f} us   wasm/native {ww / nw:.2f}")
print(f"  bare Bullet    native {nb:8.1f} us   wasm in Node {wb:8.1f} us   wasm/native {wb / nb:.2f}")
PY
