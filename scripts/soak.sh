#!/usr/bin/env bash
# Plays hours of game time headless with random taps over every stage the taps reach, then checks that
# memory stayed flat, the piece pools stayed within their caps and no figure of the report is NaN.
#   scripts/soak.sh [SECONDS] [SHORT_SECONDS]      (defaults: 14400 = four hours, 900 = fifteen minutes)
# Both runs start from a save with all six stages reached, so both set up the same stages and the taps
# move between all of them; the long run's peak memory must stay within 10 % of the short one's.
set -euo pipefail
cd "$(dirname "$0")/.."
long=${1:-14400}
short=${2:-900}
exe=build/app/kernelworks/kernelworks
[ -x "$exe" ] || { echo "soak.sh: build first (./test or cmake --build build)" >&2; exit 2; }
work=$(mktemp -d -t kw-soak-XXXXXX)
trap 'rm -rf "$work"' EXIT

run() { # name seconds data-dir
  local start=$SECONDS
  "$exe" --headless --scene 1 --seconds "$2" --seed 7 --autotap 6@random --data-dir "$3" --report "$work/$1.json" \
    > "$work/$1.log" 2>&1 || { echo "soak.sh: the $1 run failed:"; tail -20 "$work/$1.log"; exit 1; }
  echo "$1 run: $2 s of game time in $((SECONDS - start)) s"
}

for name in long short; do
  mkdir -p "$work/$name"
  cat > "$work/$name/GameSave.json" <<'JSON'
{"GameData": {"Max_Stage_Level": 5, "Stage_Level": 0, "Popcorn_Level": [0, 0, 0, 0, 0, 0],
              "Income_Level": [0, 0, 0, 0, 0, 0], "Object_Level": [0, 0, 0, 0, 0, 0], "Money": 0}}
JSON
done
run short "$short" "$work/short"
run long "$long" "$work/long"

python3 - "$work/long.json" "$work/short.json" <<'PY'
import json, math, sys
long, short = (json.load(open(p)) for p in sys.argv[1:3])
failed = False

def check(ok, text):
    global failed
    print(("ok      " if ok else "FAILED  ") + text)
    failed |= not ok

def not_numbers(v, path=""):
    # nlohmann writes NaN and infinity as null.
    if v is None or (isinstance(v, float) and not math.isfinite(v)):
        yield path
    elif isinstance(v, dict):
        for k, x in v.items():
            yield from not_numbers(x, path + "/" + k)
    elif isinstance(v, list):
        for i, x in enumerate(v):
            yield from not_numbers(x, path + "/" + str(i))

for name, r in (("long", long), ("short", short)):
    t = r["timing"]
    print(f"{name}: {r['game_seconds']:.0f} s of play, {r['frames']} frames, stages reached "
          f"{r['Current_Max_Stage_Level'] + 1}, money {r['Money']:.6g}, peak RSS {t['peak_rss_kb'] / 1024:.1f} MiB, "
          f"frame ms p50 {t['frame_ms']['p50']:.3f} p99 {t['frame_ms']['p99']:.3f} max {t['frame_ms']['max']:.1f}")
    bad = list(not_numbers(r))
    check(not bad, f"{name}: every figure is a number" + (f" (not: {', '.join(bad)})" if bad else ""))
    for s in r["stages"]:
        if s["made"]:
            check(s["pool_size"] <= s["pool_cap"],
                  f"{name}: stage {s['stage']} pool {s['pool_size']} of its cap {s['pool_cap']}, "
                  f"{s['pieces_in_use']} in use, {s['pieces_released']} released")
ratio = long["timing"]["peak_rss_kb"] / short["timing"]["peak_rss_kb"]
check(ratio <= 1.10, f"peak RSS after the long run is {ratio:.3f} x the short run's (limit 1.10)")
check(long["Current_Max_Stage_Level"] == short["Current_Max_Stage_Level"],
      "both runs played with the same stages reached")
sys.exit(1 if failed else 0)
PY
