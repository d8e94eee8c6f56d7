#!/usr/bin/env bash
# Renders the game's sounds from our own notes (scripts/compose_sounds.py) with FluidSynth and the
# FluidR3 General MIDI sound font (MIT licence, see assets/Sounds/README.md), into small Ogg Vorbis files
# under assets/Sounds. Run it after changing the notes and commit what it writes; the build only reads
# the files.
set -euo pipefail
cd "$(dirname "$0")/.."
PKGS=(fluidsynth fluid-soundfont-gm ffmpeg python3)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
FONT=/usr/share/sounds/sf2/FluidR3_GM.sf2
OUT=assets/Sounds
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$OUT"
python3 scripts/compose_sounds.py "$work" >/dev/null
render() { # name
  fluidsynth -ni -q -g 0.7 -r 44100 -F "$work/$1.wav" "$FONT" "$work/$1.mid" >/dev/null 2>&1
}
# Gain in dB that brings a file's peak to the given level.
gain_to() { # file peak_db
  local max
  max=$(ffmpeg -i "$1" -af volumedetect -f null - 2>&1 | sed -n 's/.*max_volume: \(-*[0-9.]*\) dB.*/\1/p')
  python3 -c "print(round($2 - ($max), 2))"
}
for mid in "$work"/*.mid; do
  name=$(basename "$mid" .mid)
  render "$name"
  if [ "$name" = music ]; then
    python3 scripts/compose_sounds.py loop "$work/music.wav" "$work/music_loop.wav"
    ffmpeg -v error -y -i "$work/music_loop.wav" -af "volume=$(gain_to "$work/music_loop.wav" -5)dB" \
      -ac 2 -c:a libvorbis -q:a 2 "$OUT/music.ogg"
  else
    # A clip ends where it has faded out; mono is plenty for one-shots.
    ffmpeg -v error -y -i "$work/$name.wav" \
      -af "volume=$(gain_to "$work/$name.wav" -3)dB,silenceremove=stop_periods=-1:stop_duration=0.05:stop_threshold=-60dB" \
      -ac 1 -c:a libvorbis -q:a 3 "$OUT/$name.ogg"
  fi
done
ls -l "$OUT"/*.ogg
