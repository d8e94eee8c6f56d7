#!/usr/bin/env bash
# Counts the heap allocations of headless play from outside the game: a counter of our own preloaded into
# the process (tests/support/AllocationPreload.cpp, built as build/tests/libkernelworks_allocation_preload.so)
# counts every call of the malloc family on every thread. Each case runs for SHORT and for LONG game seconds;
# the difference over the frames between them is the steady frames' mean, start-up and teardown cancelled.
#
#   scripts/preloaded_allocations.sh PRELOAD_LIBRARY BUILD_DIR... [-- SHORT LONG]
set -euo pipefail
if [[ $# -lt 2 ]]; then
  echo "usage: $0 PRELOAD_LIBRARY BUILD_DIR... [-- SHORT_SECONDS LONG_SECONDS]" >&2
  exit 2
fi
preload="$(realpath "$1")"
shift
builds=()
while [[ $# -gt 0 && "$1" != "--" ]]; do
  builds+=("$1")
  shift
done
short=30
long=90
if [[ $# -gt 0 ]]; then
  shift
  short="${1:-30}"
  long="${2:-90}"
fi
[[ -f "$preload" ]] || { echo "$0: no preload library at $preload" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Prints the process's allocations over a whole run of one case.
count() {
  local exe="$1" case="$2" seconds="$3" taps=6 dir
  dir="$(mktemp -d -p "$work")"
  if [[ "$case" == stage5 ]]; then
    taps=20
    cat >"$dir/GameSave.json" <<'JSON'
{"GameData": {"Max_Stage_Level": 5, "Stage_Level": 5, "Object_Level": [0,0,0,0,0,5],
 "Income_Level": [0,0,0,0,0,0], "Popcorn_Level": [0,0,0,0,0,0], "Money": 0, "Legacy_Taken": []}}
JSON
  fi
  LD_PRELOAD="$preload" KW_PRELOAD_COUNT_FILE="$dir/count" \
    "$exe" --headless --scene 1 --seconds "$seconds" --autotap "$taps" --data-dir "$dir" >/dev/null 2>&1
  [[ -s "$dir/count" ]] || { echo "$0: the preloaded counter wrote nothing for $exe" >&2; exit 1; }
  cat "$dir/count"
}

echo "steady allocations per frame, every thread (mean of the frames between ${short} s and ${long} s)"
for build in "${builds[@]}"; do
  exe="$build/app/kernelworks/kernelworks"
  [[ -x "$exe" ]] || { echo "$0: no game executable at $exe" >&2; exit 2; }
  for case in stage0 stage5; do
    a="$(count "$exe" "$case" "$short")"
    b="$(count "$exe" "$case" "$long")"
    awk -v build="$build" -v c="$case" -v a="$a" -v b="$b" -v s="$short" -v l="$long" \
      'BEGIN {printf "%-40s %-7s %10.2f\n", build, c, (b - a) / ((l - s) * 60)}'
  done
done
