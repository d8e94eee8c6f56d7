#!/usr/bin/env bash
# Plays a windowed session under a virtual display with the mouse (three clicks and a drag, sent by xdotool
# as a person's would be), records it, then replays the recording headless on a copy of its starting save:
# the two reports must agree on everything but machine timing.
set -euo pipefail
exe=$(readlink -f "$1")
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"
command -v xdotool > /dev/null || { echo "xdotool is missing (scripts/install-deps.sh installs it)"; exit 1; }
command -v xvfb-run > /dev/null || { echo "xvfb-run is missing (scripts/install-deps.sh installs it)"; exit 1; }

# A save with some progress to start from, so the copy beside the recording matters.
"$exe" --headless --scene 1 --seconds 4 --autotap 4 --data-dir data > start.log 2>&1

cat > drive.sh <<'DRIVE'
set -eu
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$1" --scene 1 --seconds 7 --seed 11 --data-dir data --record session.jsonl \
  --report windowed.json > windowed.log 2>&1 &
game=$!
wid=""
for _ in $(seq 1 200); do
  wid=$(xdotool search --name '^Kernelworks$' 2> /dev/null | head -1 || true)
  [ -n "$wid" ] && break
  sleep 0.05
done
[ -n "$wid" ] || { echo "the game window did not appear"; kill "$game"; exit 1; }
sleep 0.5
for p in "270 700" "150 500" "400 300"; do
  xdotool mousemove --window "$wid" $p click 1
  sleep 0.25
done
# A drag sideways turns the machine.
xdotool mousemove --window "$wid" 120 480 mousedown 1
for x in 160 200 240 280 320 360 400; do
  xdotool mousemove --window "$wid" $x 480
  sleep 0.03
done
xdotool mouseup 1
wait "$game"
DRIVE
xvfb-run -a -s "-screen 0 720x1280x24" bash drive.sh "$exe" || { cat windowed.log; exit 1; }

downs=$(grep -c '"type":"down"' session.jsonl || true)
moves=$(grep -c '"type":"move"' session.jsonl || true)
[ "$downs" -ge 4 ] && [ "$moves" -ge 3 ] || {
  echo "the recording missed the mouse: $downs presses, $moves moves"; cat session.jsonl; exit 1; }

cp -r session.jsonl.save replay-data
"$exe" --headless --data-dir replay-data --input session.jsonl --report replay.json > replay.log 2>&1
python3 - windowed.json replay.json <<'PY'
import json, sys
a, b = (json.load(open(f)) for f in sys.argv[1:3])
for r in (a, b):
    r.pop("timing", None)
if a != b:
    print("the replay differs from the recorded session:")
    print(json.dumps(a, indent=1, sort_keys=True))
    print("---")
    print(json.dumps(b, indent=1, sort_keys=True))
    sys.exit(1)
released = sum(s["pieces_released"] for s in a.get("stages", []))
print("replay matches the windowed session: %d frames, %d pieces released, money %s" % (a["frames"], released, a.get("Money")))
PY
