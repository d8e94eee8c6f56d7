#!/usr/bin/env bash
# Kills the game with SIGKILL at random moments of play, ROUNDS times on one data folder, and checks every
# restart: it starts without an error, no save file was put aside as damaged, and it comes back with the
# record of the last save that completed before the kill (the autosave every 10 s of play bounds what a
# kill loses). A last round quits with SIGTERM and must keep everything earned up to that moment.
#   scripts/kill_loop.sh [ROUNDS] [EXE]        (defaults: 300, build/app/kernelworks/kernelworks)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-300}
exe=${2:-build/app/kernelworks/kernelworks}
[ -x "$exe" ] || { echo "kill_loop.sh: build first (./test or cmake --build build)" >&2; exit 2; }
work=$(mktemp -d -t kw-kill-XXXXXX)
data="$work/data"
# The folder stays when a round fails, with the run's log and the save files as the kill left them.
fail() { echo "round $round: $*"; echo "kept for a look: $work"; exit 1; }

# The record of a save file as one line, to compare exactly.
record() {
  python3 -c 'import json,sys; d=json.load(open(sys.argv[1]))["GameData"]; d.pop("Legacy_Taken", None); print(json.dumps(d, sort_keys=True))' "$1"
}
report_money() { python3 -c 'import json,sys; print(repr(float(json.load(open(sys.argv[1]))["Money"])))' "$1"; }
record_money() { python3 -c 'import json,sys; print(repr(float(json.load(open(sys.argv[1]))["GameData"]["Money"])))' "$1"; }

newer_behind=0
for round in $(seq 1 "$rounds"); do
  "$exe" --headless --scene 1 --seconds 1000000 --seed "$round" --autotap 6@random --data-dir "$data" > "$work/run.log" 2>&1 &
  pid=$!
  # Anywhere from the start-up on: 0.05 to 2 s of wall time, up to about a minute and a half of play.
  sleep "$(python3 -c 'import random; print(round(random.uniform(0.05, 2.0), 3))')"
  kill -KILL "$pid"
  wait "$pid" 2> /dev/null || true
  # What the file holds now is the last completed save: a kill never leaves half a record.
  before=""
  [ -f "$data/GameSave.json" ] && before=$(record "$data/GameSave.json")
  # Read now: the restart's own saves rotate the backup.
  bak_money=""
  [ -f "$data/GameSave.json.bak" ] &&
    bak_money=$(python3 -c 'import json,sys; print("%.17g" % json.load(open(sys.argv[1]))["GameData"]["Money"])' "$data/GameSave.json.bak")
  last=$(grep -o 'saved: stage [0-9]*, money [^ ]*' "$work/run.log" | tail -1 || true)

  rc=0
  "$exe" --headless --scene 1 --frames 1 --data-dir "$data" --report "$work/r.json" > "$work/restart.log" 2>&1 || rc=$?
  [ "$rc" -eq 0 ] || fail "the restart exited with $rc: $(cat "$work/restart.log")"
  if grep -qE '\[(error|exception)\]' "$work/restart.log"; then fail "the restart reported errors: $(cat "$work/restart.log")"; fi
  if ls "$data" | grep -q corrupt; then fail "a save file was put aside as damaged"; fi
  if [ -n "$before" ]; then
    # The restart's money is the file's, and the file's is a save that completed.
    got=$(report_money "$work/r.json")
    [ "$got" = "$(python3 -c 'import json,sys; print(repr(float(json.loads(sys.argv[1])["Money"])))' "$before")" ] \
      || fail "the restart has money $got, the file held $before"
    if [ -n "$last" ]; then
      logged_money=${last##*, money }
      file_money=$(python3 -c 'import json,sys; print("%.17g" % json.loads(sys.argv[1])["Money"])' "$before")
      if [ "$file_money" != "$logged_money" ]; then
        # Killed between a save and its log line: then the backup holds the save that was logged.
        [ "$bak_money" = "$logged_money" ] || fail "the file has money $file_money, the last completed save $logged_money"
        newer_behind=$((newer_behind + 1))
      fi
    fi
  fi
done
echo "$rounds SIGKILLs: every restart loaded the last completed save ($newer_behind killed between a save and its log line)"

round=sigterm
"$exe" --headless --scene 1 --seconds 1000000 --seed 1 --autotap 6@random --data-dir "$data" --report "$work/term.json" \
  > "$work/run.log" 2>&1 &
pid=$!
sleep 1.5
kill -TERM "$pid"
wait "$pid" || fail "the game exited with $? on SIGTERM"
[ "$(report_money "$work/term.json")" = "$(record_money "$data/GameSave.json")" ] \
  || fail "money at the quit $(report_money "$work/term.json"), saved $(record_money "$data/GameSave.json")"
echo "SIGTERM: the save holds the money of the moment of the quit ($(report_money "$work/term.json"))"
rm -rf "$work"
