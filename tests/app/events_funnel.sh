#!/usr/bin/env bash
# Two scripted headless sessions on one data folder (the first buys its way to stage 3 through the
# next-stage button, the second only plays on), then the event browser reads their events.db: its funnel
# must count, stage by stage, the tries, clears and play-time reports the two runs say they sent. Then the
# ad test scene's script pays for ads: the browser's impressions and revenue by format must add up to the
# ad revenue records in the store, with every ad unit of the shipped settings named by its format.
set -euo pipefail
exe=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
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
"$exe" --headless --scene 1 --input clear.jsonl --data-dir data --report first.json > first.log 2>&1
"$exe" --headless --scene 1 --input play.jsonl --data-dir data --report second.json > second.log 2>&1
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

"$exe" --headless --seconds 66 --scene 3 --input "$here/adtest.jsonl" --data-dir ads > ads.log 2>&1 ||
  { cat ads.log; exit 1; }
"$exe" --events ads > ads.txt 2> ads.err || { cat ads.err; exit 1; }
python3 - ads/events.db ads.txt <<'PY'
import json, re, sqlite3, sys
rows = [json.loads(p) for (p,) in sqlite3.connect(sys.argv[1]).execute(
    "SELECT params FROM events WHERE service = 'attribution' AND name = 'ad_revenue'")]
text = open(sys.argv[2]).read()
ads = {m.group(1): (int(m.group(2)), float(m.group(3)))
       for m in re.finditer(r"^  (\S+) +(\d+) +([\d.]+)$", text.split("Ads (")[1], re.M)}
if not rows or sum(n for n, _ in ads.values()) != len(rows):
    sys.exit("impressions %s do not add up to the %d ad revenue records:\n%s" % (ads, len(rows), text))
if abs(sum(r for _, r in ads.values()) - sum(r["revenue"] for r in rows)) > 1e-4:
    sys.exit("revenue %s does not add up to the records" % ads)
if not set(ads) <= {"interstitial", "rewarded", "banner"}:
    sys.exit("ad units not named by their format: %s" % sorted(ads))
print("ads match the store:", ads)
PY
