#!/usr/bin/env bash
# Another process holds events.db for the first seconds of a run: no frame may wait for it, and every event
# of the run must be in the store at the end, in order, the same as a run next to it that nobody disturbed.
set -euo pipefail
exe=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }
run=(--headless --scene 1 --seconds 300 --autotap 4)

"$exe" "${run[@]}" --data-dir "$work/free" --report "$work/free.json" > "$work/free.log" 2>&1 ||
  fail "the undisturbed run: $(tail -3 "$work/free.log")"

# The store exists (a run before made it); then someone opens it with a write transaction and sits on it.
"$exe" --headless --scene 1 --frames 1 --data-dir "$work/held" > /dev/null 2>&1
before=$(python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("select count(*) from events").fetchone()[0])' "$work/held/events.db")
python3 - "$work/held/events.db" "$work/holding" <<'PY' &
import sqlite3, sys, time, pathlib
con = sqlite3.connect(sys.argv[1], isolation_level=None)
con.execute("BEGIN IMMEDIATE")
pathlib.Path(sys.argv[2]).touch()
time.sleep(3)
con.execute("COMMIT")
PY
holder=$!
for _ in $(seq 1 100); do [ -e "$work/holding" ] && break; sleep 0.05; done
[ -e "$work/holding" ] || fail "the lock holder did not start"
"$exe" "${run[@]}" --data-dir "$work/held" --report "$work/held.json" > "$work/held.log" 2>&1 ||
  fail "the run beside a held store: $(tail -3 "$work/held.log")"
wait "$holder"

grep -q 'held by another process' "$work/held.log" || fail "the run never found the store held (the lock was too short?)"
python3 - "$work" "$before" <<'PY'
import json, sqlite3, sys
work, before = sys.argv[1], int(sys.argv[2])
def names(db, skip=0):
    rows = sqlite3.connect(db).execute("select service, name from events order by id").fetchall()
    return rows[skip:]
free, held = names(f"{work}/free/events.db"), names(f"{work}/held/events.db", before)
if free != held:
    sys.exit(f"FAIL: events differ from the undisturbed run:\n  free {free}\n  held {held}")
worst = json.load(open(f"{work}/held.json"))["timing"]["frame_ms"]["max"]
peer = json.load(open(f"{work}/free.json"))["timing"]["frame_ms"]["max"]
# 50 ms is the bound; a machine so busy that the undisturbed run had such frames too says nothing about it.
if worst > 50 and worst > 2 * peer:
    sys.exit(f"FAIL: worst frame {worst:.1f} ms beside the held store (undisturbed {peer:.1f} ms)")
print(f"a held event store: {len(held)} events all written after it was freed, in order; "
      f"worst frame {worst:.1f} ms (undisturbed {peer:.1f} ms)")
PY
