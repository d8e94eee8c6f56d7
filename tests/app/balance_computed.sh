#!/usr/bin/env bash
# The balance report's computed waits against play: the model tapping twice a second at the centre, played
# frame by frame and with its long waits computed, from the same fresh save. The two must open the same
# stages at nearly the same times and have bought nearly as many levels along the way; the computed run
# must actually have computed some of its time. A third run leaves for the night after its first hour: the
# offline earnings it collects on coming back are two hours of the reached stages' idle income, once.
set -euo pipefail
exe=$(readlink -f "$1")
work=$2
seconds=${3:-480}
rm -rf "$work"
mkdir -p "$work"
cd "$work"
# Side by side, one core each.
"$exe" --headless --scene 1 --seconds "$seconds" --seed 1 --data-dir played --autotap 2 \
  --balance-sample played.csv > played.log 2>&1 &
played_pid=$!
"$exe" --headless --scene 1 --seconds "$seconds" --seed 1 --data-dir computed --autotap 2 \
  --balance-sample computed.csv --balance-computed > computed.log 2>&1 &
computed_pid=$!
"$exe" --headless --scene 1 --seconds 3630 --seed 1 --data-dir nights --autotap 2 \
  --balance-sample nights.csv --balance-computed --balance-nights > nights.log 2>&1 &
nights_pid=$!
wait $played_pid || { cat played.log; exit 1; }
wait $computed_pid || { cat computed.log; exit 1; }
wait $nights_pid || { cat nights.log; exit 1; }
python3 - "$seconds" <<'PY'
import csv, sys
seconds = float(sys.argv[1])
def rows(f):
    return list(csv.DictReader(open(f)))
played, computed = rows("played.csv"), rows("computed.csv")
if float(computed[-1]["computed_seconds"]) <= 0:
    sys.exit("the computed run computed nothing")
if float(played[-1]["computed_seconds"]) != 0:
    sys.exit("the played run computed %s s" % played[-1]["computed_seconds"])
def unlocks(rs):
    out = {}
    for r in rs:
        out.setdefault(int(r["stages_unlocked"]), float(r["seconds"]))
    return out
up, uc = unlocks(played), unlocks(computed)
if sorted(up) != sorted(uc) or max(up) < 3:
    sys.exit("stages opened: played %s, computed %s (at least stage 3 expected)" % (up, uc))
worst = 0.0
for stage in sorted(up):
    if stage == 1:
        continue
    off = abs(uc[stage] - up[stage]) / up[stage]
    worst = max(worst, off)
    if off > 0.10:
        sys.exit("stage %d opens at %.0f s played, %.0f s computed" % (stage, up[stage], uc[stage]))
def at(rs, t):
    return int(next(r for r in rs if float(r["seconds"]) >= t)["upgrades_bought"])
for t in (seconds / 4, seconds / 2, seconds - 1):
    a, b = at(played, t), at(computed, t)
    if abs(a - b) > max(2, 0.1 * a):
        sys.exit("at %.0f s the played run bought %d levels, the computed one %d" % (t, a, b))
# The night: the row of 3600 s holds the money collected on coming back, far beyond a second's income.
nights = rows("nights.csv")
def income(t):
    return float(next(r for r in nights if float(r["seconds"]) >= t)["income_per_second"])
before, night = income(3598), income(3600)
others = [float(r["income_per_second"]) for r in nights if 3500 <= float(r["seconds"]) <= 3630 and r["seconds"] != "3600.000"]
if not (night > 1000 * before and max(others) < 0.01 * night):
    sys.exit("income at the night %g a second, before it %g, the most of the other seconds around %g; expected one "
             "jump of hours of income" % (night, before, max(others)))
print("computed waits agree with play: unlocks %s played, %s computed (worst %.1f %%), %s of %s s computed"
      % (up, uc, 100 * worst, computed[-1]["computed_seconds"], seconds))
PY
