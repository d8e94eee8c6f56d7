#!/usr/bin/env bash
# A short balance report of two tap models, then one of them played again as a direct headless run with
# the same buyer (long waits computed, as the report has them): the report's samples must be that run's rows exactly, its last row must agree with the
# run's own report (money, stages, every level bought on every stage), the stage table must follow from the
# samples, and the page must carry the answer and every chart.
set -euo pipefail
exe=$(readlink -f "$1")
work=$2
seconds=${3:-60}
rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$exe" --balance report --balance-seconds "$seconds" --balance-model 8 --balance-model 0 > balance.out 2> balance.err ||
  { cat balance.out balance.err; exit 1; }
"$exe" --headless --scene 1 --seconds "$seconds" --seed 1 --data-dir direct --autotap 8 \
  --balance-sample direct.csv --balance-computed --report direct.json > direct.log 2>&1 || { cat direct.log; exit 1; }
python3 - "$seconds" <<'PY'
import csv, json, sys
seconds = float(sys.argv[1])
def rows(f):
    return list(csv.DictReader(open(f)))
report_rows = rows("report/samples-8-centre.csv")
direct_rows = rows("direct.csv")
if report_rows != direct_rows:
    sys.exit("the report's samples differ from a direct run of the same model (%d rows against %d)"
             % (len(report_rows), len(direct_rows)))
if abs(float(report_rows[-1]["seconds"]) - seconds) > 0.05 or len(report_rows) < seconds:
    sys.exit("the samples end at %s s with %d rows, the run lasted %s s"
             % (report_rows[-1]["seconds"], len(report_rows), seconds))
run = json.load(open("direct.json"))
last = report_rows[-1]
if float(last["money"]) != run["Money"]:
    sys.exit("last sample's money %s, the run ended with %s" % (last["money"], run["Money"]))
if int(last["stages_unlocked"]) != run["Current_Max_Stage_Level"] + 1:
    sys.exit("last sample shows %s stages, the run reached %d" % (last["stages_unlocked"], run["Current_Max_Stage_Level"] + 1))
levels = sum(s.get(k, 0) for s in run["stages"] for k in ("popcorn_level", "income_level", "object_level"))
if int(last["upgrades_bought"]) != levels or levels == 0:
    sys.exit("the buyer counted %s levels, the stages hold %d" % (last["upgrades_bought"], levels))
on_screen = run["stages"][run["Current_Stage_Level"]]
for k in ("popcorn_level", "income_level", "object_level"):
    if int(last[k]) != on_screen[k]:
        sys.exit("last sample's %s %s, the stage on screen holds %d" % (k, last[k], on_screen[k]))
# Money never goes below zero, and what the buyer bought never shrinks.
for a, b in zip(report_rows, report_rows[1:]):
    if float(b["money"]) < 0 or int(b["upgrades_bought"]) < int(a["upgrades_bought"]):
        sys.exit("row at %s s goes backwards: %s" % (b["seconds"], b))
idle = rows("report/samples-0.csv")
if int(idle[-1]["upgrades_bought"]) > int(last["upgrades_bought"]):
    sys.exit("no taps bought more than eight taps a second")

unlocks = rows("report/stage-unlocks.csv")
for name, samples in (("8 centre", report_rows), ("no taps", idle)):
    for stage in range(1, 7):
        # The first stage is open from the start.
        first = "0" if stage == 1 else next((r["seconds"] for r in samples if int(r["stages_unlocked"]) >= stage), "")
        row = [u for u in unlocks if u["model"] == name and int(u["stage"]) == stage]
        if len(row) != 1 or (row[0]["unlocked_at_seconds"] and float(row[0]["unlocked_at_seconds"])) != (first and float(first)):
            sys.exit("stage %d of %s: table says %s, samples say %r" % (stage, name, row, first))

page = open("report/index.html").read()
for title in ("Targets", "Time to unlock each stage", "Money over time", "Income per second",
              "Upgrade levels over time", "twice a second"):
    if title not in page:
        sys.exit("the page lacks " + title)
if page.count("<svg") != 4 or "<script" in page:
    sys.exit("the page has %d charts, expected 4 and no script" % page.count("<svg"))
targets = rows("report/targets.csv")
if len(targets) != 6 or any(t["pass"] not in ("pass", "fail") or t["target"] not in page for t in targets):
    sys.exit("targets.csv should hold the page's six targets with a mark each: %s" % targets)
print("balance report matches the direct run:", last)
PY
