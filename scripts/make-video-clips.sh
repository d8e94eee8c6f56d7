#!/usr/bin/env bash
# Records the three cross-promotion clips from scenes our own engine draws and encodes them with Debian's
# ffmpeg into assets/Resources/Video/ (H.264 and AAC in MP4, portrait 270 x 480, 24 fps, 3 s, a few
# hundred KB each). Run from the repository root after a build: scripts/make-video-clips.sh [build-dir]
set -euo pipefail
BUILD=${1:-build}
REC="$BUILD/app/cliprecorder/kernelworks_cliprec"
OUT=assets/Resources/Video
[ -x "$REC" ] || { echo "no $REC: build first" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is missing: scripts/install-deps.sh installs it" >&2; exit 1; }
SIZE=270x480
FPS=24
SECONDS_LONG=3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"
# A display for GL: the one we have, or a virtual one.
RUN=()
if [ -z "${DISPLAY:-}" ]; then RUN=(xvfb-run -a env SDL_VIDEODRIVER=x11); fi
for game in PopPile StrollTown GemSpin; do
  "${RUN[@]}" "$REC" --game "$game" --frames "$WORK/$game.rgba" --wav "$WORK/$game.wav" \
      --size "$SIZE" --fps "$FPS" --seconds "$SECONDS_LONG"
  ffmpeg -hide_banner -loglevel error -y \
      -f rawvideo -pix_fmt rgba -s "$SIZE" -r "$FPS" -i "$WORK/$game.rgba" -i "$WORK/$game.wav" \
      -c:v libx264 -preset slow -crf 20 -pix_fmt yuv420p -g "$FPS" \
      -c:a aac -b:a 64k -ar 44100 -shortest -movflags +faststart -map_metadata -1 \
      "$OUT/$game.mp4"
  echo "$OUT/$game.mp4: $(stat -c %s "$OUT/$game.mp4") bytes"
done
