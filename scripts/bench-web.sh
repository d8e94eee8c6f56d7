#!/usr/bin/env bash
# Two sections, both after scripts/build-web.sh has run once:
# - physics: the peers' bin scene (1000 spheres, sleeping off) compiled to WebAssembly and run in Node, side by
#   side with the native build in one run: prints both per-step times and their ratio (builds both benchmarks).
# - frames: the built page in headless Chromium (scripts/bench-web-frames.mjs): the page's own frame time
#   (median, 95th, 99th percentile), frames a second, first game frame and download, for the page as built and
#   forced onto its full render path (?render=full), and for another build's site when --compare names one.
#   scripts/bench-web.sh [REPETITIONS]                                  both sections
#   scripts/bench-web.sh physics [REPETITIONS]
#   scripts/bench-web.sh frames [--seconds S] [--rounds N] [--ratio R] [--compare SITE_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
section=all
case "${1:-}" in physics | frames) section=$1 && shift ;; esac
[ -f build-web/deps/paths.cmake ] || { echo "bench-web: run scripts/build-web.sh first" >&2; exit 1; }

frames() {
  local seconds=20 rounds=1 ratio=2.625 compare=""
  while [ $# -gt 0 ]; do
    case "$1" in
      --seconds) seconds=$2 && shift 2 ;;
      --rounds) rounds=$2 && shift 2 ;;
      --ratio) ratio=$2 && shift 2 ;;
      --compare) compare=$2 && shift 2 ;;
      *) echo "bench-web: frames takes --seconds S, --rounds N, --ratio R and --compare SITE_DIR, not '$1'" >&2; exit 2 ;;
    esac
  done
  [ -f build-web/site/index.html ] || { echo "bench-web: no build-web/site/: run scripts/build-web.sh" >&2; exit 1; }
  if [ -n "$compare" ] && [ ! -f "$compare/index.html" ]; then
    echo "bench-web: $compare has no index.html of a web build" >&2; exit 1
  fi
  command -v chromium >/dev/null || { echo "bench-web: needs Debian's chromium (tests/web/run.sh installs it)" >&2; exit 1; }
  if [ ! -d tests/web/node_modules/puppeteer-core ]; then
    (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --silent)
  fi
  local out servers=()
  out=$(mktemp -d)
  python3 scripts/serve-web.py --port 0 --root build-web/site >"$out/this.txt" 2>&1 &
  servers+=($!)
  [ -n "$compare" ] && { python3 scripts/serve-web.py --port 0 --root "$compare" >"$out/other.txt" 2>&1 & servers+=($!); }
  trap 'kill "${servers[@]}" 2>/dev/null || true' EXIT
  local f
  for f in "$out"/*.txt; do
    for _ in $(seq 100); do [ -s "$f" ] && break; sleep 0.1; done
  done
  local this other=""
  this=$(head -1 "$out/this.txt")
  [ -n "$compare" ] && other=$(head -1 "$out/other.txt")
  node scripts/bench-web-frames.mjs --seconds "$seconds" --rounds "$rounds" --ratio "$ratio" "this build=$this" \
    "this build, full path=${this}?render=full" ${other:+"other build=$other"}
}

if [ "$section" = frames ]; then
  frames "$@"
  exit 0
fi
reps=${1:-3}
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
[ "$section" = all ] && frames
exit 0
