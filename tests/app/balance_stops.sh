#!/usr/bin/env bash
# How a balance run ends short of its game-time cap. A buyer whose save already has every stage open and
# every level bought (levels beyond the maximum, which the game limits) plays on for 30 s and quits, its
# last row at that moment. A report whose wall-time budget runs out stops the
# model still playing where it is and marks it on the page, leaves out the one that never started (one core
# here), and still writes its page and answer.
set -euo pipefail
exe=$(readlink -f "$1")
work=$2
rm -rf "$work"
mkdir -p "$work/open"
cd "$work"

cat > open/GameSave.json <<'JSON'
{"GameData": {"Income_Level": [999, 999, 999, 999, 999, 999], "Legacy_Taken": [], "Max_Stage_Level": 5,
              "Money": 0, "Object_Level": [999, 999, 999, 999, 999, 999],
              "Popcorn_Level": [999, 999, 999, 999, 999, 999], "Stage_Level": 5}}
JSON
"$exe" --headless --scene 1 --seconds 600 --seed 1 --data-dir open --autotap 2 --balance-sample open.csv \
  --report open.json > open.log 2>&1 || { cat open.log; exit 1; }

start=$(date +%s)
taskset -c 0 "$exe" --balance report --balance-budget 3 --balance-seconds 600 --balance-model 4 --balance-model 8 \
  --balance-played \
  > report.out 2> report.err || { cat report.out report.err; exit 1; }
wall=$(($(date +%s) - start))

python3 - "$wall" <<'PY'
import csv, json, os, sys
rows = list(csv.DictReader(open("open.csv")))
run = json.load(open("open.json"))
if abs(run["game_seconds"] - 30) > 0.1 or abs(float(rows[-1]["seconds"]) - 30) > 0.1:
    sys.exit("with every stage open the run should end 30 s in; it played %s s, last row at %s s"
             % (run["game_seconds"], rows[-1]["seconds"]))
if any(int(r["stages_unlocked"]) != 6 or int(r["levels_left"]) != 0 for r in rows):
    sys.exit("a row shows fewer than six stages open or a level left to buy")

wall = int(sys.argv[1])
if wall > 25:
    sys.exit("a report with a 3 s budget took %d s" % wall)
cut = list(csv.DictReader(open("report/samples-8-centre.csv")))
if not cut or float(cut[-1]["seconds"]) >= 600:
    sys.exit("the model playing when the budget ran out went on to %s s" % (cut[-1]["seconds"] if cut else "none"))
err = open("report.err").read()
if "4 centre: not played, the time budget ran out first" not in err:
    sys.exit("the model that never started is not named: " + err)
page = open("report/index.html").read()
if "8 centre" not in page or "(time budget)" not in page or "4 centre" in page:
    sys.exit("the page should list 8 centre marked by the time budget, and 4 centre not at all")
if not os.path.exists("report/stage-unlocks.csv") or "twice a second" not in page:
    sys.exit("the page or the stage table is missing")
print("runs stop at the last stage and at the budget:", cut[-1]["seconds"], "s played in", wall, "s")
PY
