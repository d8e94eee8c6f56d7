#!/usr/bin/env bash
# Kills the game with SIGKILL while it keeps saving (a pause saves), round after round on one data folder,
# and checks that each restart comes back with the money and stage of the last completed save.
set -euo pipefail
exe=$1
work=$2
rounds=${3:-6}
rm -rf "$work"
mkdir -p "$work"
script="$work/pauses.jsonl"
# A pause and a resume every 0.05 s of game time: a save each time.
for i in $(seq 1 20000); do
  printf '{"t": %d.%02d0, "pause": true}\n{"t": %d.%02d5, "pause": false}\n' $((i / 20)) $((i % 20 * 5)) $((i / 20)) $((i % 20 * 5))
done > "$script"
data="$work/data"
for round in $(seq 1 "$rounds"); do
  "$exe" --headless --scene 1 --seconds 100000 --seed "$round" --autotap 20@random --input "$script" --data-dir "$data" \
    > "$work/run.log" 2>&1 &
  pid=$!
  # Wait for the first save (a loaded machine can take many seconds to start: up to a minute is allowed),
  # then kill at a random moment of play.
  for _ in $(seq 1 1200); do grep -q 'saved:' "$work/run.log" 2>/dev/null && break; sleep 0.05; done
  sleep "0.$((RANDOM % 8 + 1))"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  last=$(grep -o 'saved: stage [0-9]*, money [^ ]*' "$work/run.log" | tail -1 || true)
  [ -n "$last" ] || { echo "round $round: the run saved nothing before the kill"; exit 1; }
  "$exe" --headless --scene 1 --frames 1 --data-dir "$data" --report "$work/r.json" > "$work/restart.log" 2>&1
  if grep -qE '\[(error|exception)\]' "$work/restart.log"; then
    echo "round $round: the restart reported errors:"; cat "$work/restart.log"; exit 1
  fi
  if ls "$data" | grep -q corrupt; then echo "round $round: a save file was put aside as corrupt"; exit 1; fi
  got=$(python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); print("saved: stage %d, money %s" % (r["Current_Max_Stage_Level"], repr(float(r["Money"])).rstrip("0").rstrip(".") if float(r["Money"]) != int(r["Money"]) else "%d" % int(r["Money"])))' "$work/r.json")
  # The kill may fall between a save and its log line: then the file holds that one newer save, which is
  # still complete (no errors above) and never lower in stage.
  if [ "$got" != "$last" ]; then
    lastStage=${last#saved: stage }; lastStage=${lastStage%%,*}
    gotStage=${got#saved: stage }; gotStage=${gotStage%%,*}
    [ "$gotStage" -ge "$lastStage" ] || { echo "round $round: restart '$got' is behind the last save '$last'"; exit 1; }
    echo "round $round: restart '$got', last logged '$last' (killed between a save and its log line)"
  fi
done
echo "$rounds rounds: every restart had its last completed save"
