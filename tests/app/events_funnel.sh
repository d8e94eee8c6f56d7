#!/usr/bin/env bash
# Two scripted headless sessions on one data folder (the first buys its way to stage 3 through the
# next-stage button, the second only plays on), then the event browser reads their events.db: its funnel
# must count, stage by stage, the tries, clears and play-time reports the two runs say they sent.
set -euo pipefail
exe=$(readlink -f "$1")
work=$2
rm -rf "$work"
mkdir -p "$work/data"
cd "$work"
cat > data/GameSave.json <<'SAVE'
{"GameData": {"Income_Level": [0,0,0,0,0,0], "Legacy_Taken": [], "Max_Stage_Level": 0, "Money": 1e12,
 "Object_Level": [0,0,0,0,0,0], "Popcorn_Level": [0,0,0,0,0,0], "Stage_Level": 0}}
SAVE
# The next-stage button sits on the right, a little above the middle of the 540 x 960 screen.
cat > clear.jsonl <<'SCRIPT'
{"t": 1.0, "type": "tap", "x": 475, "y": 605}
{"t": 1.5, "type": "tap", "x": 270, "y": 400}
{"t": 2.5, "type": "tap", "x": 475, "y": 605}
{"t": 4.0, "quit": true}
SCRIPT
printf '{"t": 3.0, "quit": true}\n' > play.jsonl
"$exe" --headless --input clear.jsonl --data-dir data --report first.json > first.log 2>&1
"$exe" --headless --input play.jsonl --data-dir data --report second.json > second.log 2>&1
"$exe" --events data --events-html events.html > events.txt 2> events.err || { cat events.err; exit 1; }
python3 - first.json second.json events.txt events.html <<'PY'
import json, re, sys
reports = [json.load(open(f)) for f in sys.argv[1:3]]
sent = {}
for r in reports:
    for st in r["stages"]:
        counts = sent.setdefault(st["stage"] + 1, {"Try": 0, "Clear": 0, "Stage_PlayTime": 0})
        for name in counts:
            counts[name] += st["analytics_events"].get(name, 0)
if sum(c["Clear"] for c in sent.values()) < 2:
    sys.exit("the scripted run cleared %d stages, expected 2: %s" % (sum(c["Clear"] for c in sent.values()), sent))
text = open(sys.argv[3]).read()
funnel = {}
for m in re.finditer(r"^  (\d+) +(\d+) +(\d+)  (-|[\d.]+ s \(of (\d+)\))$", text, re.M):
    funnel[int(m.group(1))] = {"Try": int(m.group(2)), "Clear": int(m.group(3)),
                               "Stage_PlayTime": int(m.group(5) or 0)}
if funnel != sent:
    sys.exit("the funnel differs from what the runs sent:\nbrowser %s\nruns    %s\n%s" % (funnel, sent, text))
html = open(sys.argv[4]).read()
if html.count("<svg") < 2 or "Tries and clears per stage" not in html:
    sys.exit("the page lacks its charts")
print("funnel matches the runs:", sent)
PY
