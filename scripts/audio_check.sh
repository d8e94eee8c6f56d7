#!/usr/bin/env bash
# Hears the game: plays it windowed under a virtual display with SDL's disk audio driver, which writes
# what the game sends to the sound card into a file, and measures that file. Taps drop pieces all along;
# at 8 s the settings switch sound off, at 15 s back on. Prints the loudness of each half second and fails
# unless the music and the pops are heard, then nothing while sound is off, then the music again.
#   scripts/audio_check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
EXE="$BUILD/app/kernelworks/kernelworks"
[ -x "$EXE" ] || { echo "no game at $EXE: build it first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/input.jsonl" <<'PY'
import json, sys
# Screen points of a 540 x 960 window, origin at the bottom left.
SETTINGS, SOUND, CLOSE, MACHINE = (495, 767), (270, 540), (430, 645), (270, 420)
lines, t = [], 0.5
while t < 24:
    lines.append({"t": round(t, 2), "type": "tap", "x": MACHINE[0], "y": MACHINE[1]})
    t += 0.3
for at in (8.0, 15.0):
    for dt, (x, y) in ((0, SETTINGS), (0.5, SOUND), (1.0, CLOSE)):
        lines.append({"t": at + dt, "type": "tap", "x": x, "y": y})
lines.sort(key=lambda l: l["t"])
open(sys.argv[1], "w").write("\n".join(json.dumps(l) for l in lines) + "\n")
PY
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" xvfb-run -a "$EXE" --scene 1 --seconds 24 \
  --input "$work/input.jsonl" --data-dir "$work/data" --no-shadows >"$work/log" 2>&1 ||
  { tail -20 "$work/log" >&2; exit 1; }
python3 - "$work/out.raw" <<'PY'
import array, math, sys
RATE, CHANNELS = 44100, 2  # the mixer's output: 16-bit stereo
s = array.array("h", open(sys.argv[1], "rb").read())
win = RATE * CHANNELS // 2
rms = [math.sqrt(sum(v * v for v in s[i:i + win]) / win) / 32768 for i in range(0, len(s) - win + 1, win)]
print("loudness (RMS of full scale) per half second:")
print(" ".join(f"{r:.3f}" for r in rms))
# The run's stretches, by loudness: heard (music and pops), then silence while the switch is off (at least
# two seconds of it), then heard again. Found by their order rather than by their times, as a loaded
# machine's window may run slower than real time.
QUIET, LOUD = 0.0005, 0.01
runs = []  # [kind, length in half seconds, mean]
for r in rms:
    kind = "loud" if r > LOUD else "quiet" if r < QUIET else "between"
    if runs and runs[-1][0] == kind:
        runs[-1][1] += 1
        runs[-1][2] += r
    else:
        runs.append([kind, 1, r])
kinds = [(k, n) for k, n, _ in runs if n >= 2 or k != "between"]
pattern = "".join("L" if k == "loud" and n >= 4 else "Q" if k == "quiet" and n >= 4 else "." for k, n in kinds)
ok = "L" in pattern and "Q" in pattern[pattern.index("L"):] and "L" in pattern[pattern.index("Q", pattern.index("L")):]
print("stretches (L heard two seconds or more, Q silent two seconds or more):", pattern)
print("heard, silenced and resumed" if ok else "FAILED")
sys.exit(0 if ok else 1)
PY
