#!/usr/bin/env bash
# The executable's own edges: SIGTERM, SIGINT and SIGHUP quit as the game's quit does and keep everything
# earned; an --input that is a folder is refused with exit code 2; a windowed run with no display says so in
# one line; a trace file that cannot be made stops the run naming it.
set -euo pipefail
exe=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }

money_of_save() {
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["GameData"]["Money"])' "$1"
}
money_of_report() {
  python3 -c 'import json,sys; print(float(json.load(open(sys.argv[1]))["Money"]))' "$1"
}

for sig in TERM INT HUP; do
  data="$work/$sig"
  "$exe" --headless --scene 1 --seconds 100000 --autotap 6@random --data-dir "$data" --report "$work/$sig.json" \
    > "$work/$sig.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 200); do grep -q 'saved:' "$work/$sig.log" 2>/dev/null && break; sleep 0.05; done
  sleep 1.5 # pieces earn after the last save
  kill -"$sig" "$pid"
  rc=0
  wait "$pid" || rc=$?
  [ "$rc" -eq 0 ] || fail "SIG$sig: exit code $rc"
  grep -q 'quitting on' "$work/$sig.log" || fail "SIG$sig: no quit was logged"
  grep -q 'Stage_PlayTime' "$work/$sig.log" || fail "SIG$sig: no play-time report at the quit"
  at_quit=$(money_of_report "$work/$sig.json")
  saved=$(money_of_save "$data/GameSave.json")
  [ "$at_quit" = "$saved" ] || fail "SIG$sig: money at the quit $at_quit, in the save $saved"
  python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) > 0 else 1)' "$saved" || fail "SIG$sig: nothing was earned"
  "$exe" --headless --scene 1 --frames 1 --data-dir "$data" --report "$work/$sig.restart.json" > /dev/null 2>&1
  [ "$(money_of_report "$work/$sig.restart.json")" = "$saved" ] || fail "SIG$sig: the restart lost money"
done

rc=0
"$exe" --headless --frames 1 --input "$work" --data-dir "$work/input" > "$work/input.log" 2>&1 || rc=$?
[ "$rc" -eq 2 ] || fail "--input naming a folder: exit code $rc"
grep -q 'is a folder' "$work/input.log" || fail "--input naming a folder: $(cat "$work/input.log")"

rc=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$exe" --frames 1 --data-dir "$work/nodisplay" \
  > "$work/nodisplay.log" 2>&1 || rc=$?
[ "$rc" -eq 1 ] || fail "no display: exit code $rc"
[ "$(wc -l < "$work/nodisplay.log")" -eq 1 ] || fail "no display: more than one line: $(cat "$work/nodisplay.log")"
grep -q 'no display.*--headless.*xvfb-run' "$work/nodisplay.log" || fail "no display: $(cat "$work/nodisplay.log")"
rc=0
"$exe" --headless --frames 1 --trace-allocations "$work/no/such/folder/a.trace" --data-dir "$work/trace" \
  > "$work/trace.log" 2>&1 || rc=$?
[ "$rc" -eq 1 ] || fail "--trace-allocations into a missing folder: exit code $rc"
grep -q 'trace-allocations.*a.trace: No such file' "$work/trace.log" || fail "--trace-allocations: $(cat "$work/trace.log")"
# A FIFO where a document should be would hold its open for good: the first SIGTERM ends the wait and quits.
assets="$work/fifo-assets"
cp -r "$(dirname "$0")/../../assets" "$assets"
rm "$assets/Resources/VideoList.json"
mkfifo "$assets/Resources/VideoList.json"
KERNELWORKS_ASSETS="$assets" "$exe" --headless --scene 1 --seconds 100000 --data-dir "$work/fifo" > "$work/fifo.log" 2>&1 &
pid=$!
sleep 2
kill -TERM "$pid"
rc=0
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; fail "a FIFO document: the first SIGTERM did not end the run"; }
wait "$pid" || rc=$?
[ "$rc" -eq 0 ] || fail "a FIFO document: exit code $rc after SIGTERM"
grep -q 'quitting on' "$work/fifo.log" || fail "a FIFO document: no quit was logged"

# A sample file that cannot take the rows fails the run; reading a store never writes to it.
rc=0
"$exe" --headless --scene 1 --seconds 2 --balance-sample /dev/full --data-dir "$work/full" > "$work/full.log" 2>&1 || rc=$?
[ "$rc" -eq 1 ] || fail "--balance-sample /dev/full: exit code $rc"
grep -q 'balance samples /dev/full failed: No space left' "$work/full.log" || fail "--balance-sample /dev/full: $(tail -2 "$work/full.log")"
mkdir -p "$work/empty" "$work/folder/events.db"
: > "$work/empty/events.db"
for dir in empty folder; do
  rc=0
  "$exe" --events "$work/$dir" > "$work/events-$dir.log" 2>&1 || rc=$?
  [ "$rc" -eq 1 ] || fail "--events on the $dir store: exit code $rc"
done
[ ! -s "$work/empty/events.db" ] || fail "--events wrote into an empty file"
grep -q 'has no events table' "$work/events-empty.log" || fail "--events on an empty file: $(cat "$work/events-empty.log")"
grep -q 'is a folder, not a regular file' "$work/events-folder.log" || fail "--events on a folder: $(cat "$work/events-folder.log")"
echo "signals, a folder as input script, a missing display, an unwritable trace or sample file and stores that are none behave"
