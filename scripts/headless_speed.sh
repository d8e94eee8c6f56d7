#!/usr/bin/env bash
# Times headless play of two builds side by side, interleaved run by run, and prints each build's median
# speed (game seconds per wall second, the process timed from outside, start-up included).
#
#   scripts/headless_speed.sh OLD_BUILD_DIR NEW_BUILD_DIR [REPEATS] [GAME_SECONDS]
#
# Cases: stage index 0 from a fresh save at 6 taps a second, and stage index 5 at object level 5 at
# 20 taps a second. Each run gets a fresh data folder. Other work on the machine slows both builds
# alike; the load average is printed before and after.
set -euo pipefail
if [[ $# -lt 2 ]]; then
  echo "usage: $0 OLD_BUILD_DIR NEW_BUILD_DIR [REPEATS] [GAME_SECONDS]" >&2
  exit 2
fi
old="$1/app/kernelworks/kernelworks"
new="$2/app/kernelworks/kernelworks"
repeats="${3:-3}"
seconds="${4:-600}"
for exe in "$old" "$new"; do
  [[ -x "$exe" ]] || { echo "$0: no game executable at $exe" >&2; exit 2; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Writes the save of a case into a fresh data folder and prints the folder.
prepare() {
  local case="$1" dir
  dir="$(mktemp -d -p "$work")"
  if [[ "$case" == stage5 ]]; then
    cat >"$dir/GameSave.json" <<'JSON'
{"GameData": {"Max_Stage_Level": 5, "Stage_Level": 5, "Object_Level": [0,0,0,0,0,5],
 "Income_Level": [0,0,0,0,0,0], "Popcorn_Level": [0,0,0,0,0,0], "Money": 0, "Legacy_Taken": []}}
JSON
  fi
  echo "$dir"
}

# Runs one case once and prints its wall seconds.
run() {
  local exe="$1" case="$2" taps dir t0 t1
  taps=6
  [[ "$case" == stage5 ]] && taps=20
  dir="$(prepare "$case")"
  t0="$(date +%s.%N)"
  "$exe" --headless --scene 1 --seconds "$seconds" --autotap "$taps" --data-dir "$dir" \
    --report "$dir/report.json" >/dev/null 2>"$dir/stderr" || {
    echo "$0: $exe failed on $case:" >&2
    cat "$dir/stderr" >&2
    exit 1
  }
  t1="$(date +%s.%N)"
  if [[ "$case" == stage5 ]] && ! grep -q '"Current_Stage_Level": *5' "$dir/report.json"; then
    echo "$0: $exe did not play stage 5" >&2
    exit 1
  fi
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f\n", b - a}'
}

median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "game seconds per run: $seconds, runs per build and case: $repeats"
printf '%-32s %12s %12s %10s %10s\n' case "old wall s" "new wall s" "old x" "new x"
for case in stage0 stage5; do
  : >"$work/$case.old"
  : >"$work/$case.new"
  for ((i = 0; i < repeats; i++)); do
    run "$old" "$case" >>"$work/$case.old"
    run "$new" "$case" >>"$work/$case.new"
  done
  o="$(median <"$work/$case.old")"
  n="$(median <"$work/$case.new")"
  label="stage 0, fresh save, 6 taps/s"
  [[ "$case" == stage5 ]] && label="stage 5, object level 5, 20 taps/s"
  awk -v l="$label" -v o="$o" -v n="$n" -v s="$seconds" \
    'BEGIN {printf "%-32s %12.2f %12.2f %10.1f %10.1f\n", l, o, n, s / o, s / n}'
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
