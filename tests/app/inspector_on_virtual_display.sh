#!/usr/bin/env bash
# The F1 inspector under a virtual display: a run that never opens it and a run that opens and closes it
# again draw the same last frame, pixel for pixel; a run that leaves it open draws something else there.
# Recording puts the windowed runs on the fixed clock, so their frames repeat exactly. inspector-open.png
# stays in the work folder for a person to look at.
set -euo pipefail
exe=$(readlink -f "$1")
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"
printf '{"t": 0.5, "type": "tap", "x": 270, "y": 500}\n' > plain.jsonl
printf '{"t": 0.3, "type": "key", "key": "F1"}\n{"t": 0.5, "type": "tap", "x": 270, "y": 500}\n{"t": 0.8, "type": "key", "key": "F1"}\n' > closed.jsonl
printf '{"t": 0.3, "type": "key", "key": "F1"}\n{"t": 0.5, "type": "tap", "x": 270, "y": 500}\n' > open.jsonl
for run in plain closed open; do
  xvfb-run -a -s "-screen 0 720x1280x24" env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$exe" --frames 90 \
    --data-dir "data-$run" --input "$run.jsonl" --record "rec-$run.jsonl" --screenshot "inspector-$run.png" \
    > "$run.log" 2>&1 || { echo "run $run failed:"; cat "$run.log"; exit 1; }
done
cmp -s inspector-plain.png inspector-closed.png || { echo "an inspector opened and closed again left a mark"; exit 1; }
if cmp -s inspector-plain.png inspector-open.png; then echo "the open inspector drew nothing"; exit 1; fi
echo "closed inspector draws nothing; open inspector draws (see $work/inspector-open.png)"
