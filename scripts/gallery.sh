#!/usr/bin/env bash
# Writes a PNG of every screen a player meets into DIR, and DIR/index.html showing them side by side:
# each from a windowed run of the game under a virtual display. Needs a built game (./run or ./test).
#   scripts/gallery.sh DIR [PARALLEL_RUNS [NAME,...]]   (names: only those shots)
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 DIR [PARALLEL_RUNS [NAME,...]]" >&2; exit 2; }
root="$(cd "$(dirname "$0")/.." && pwd)"
EXE="$root/build/app/kernelworks/kernelworks"
[ -x "$EXE" ] || { echo "no game at $EXE: build it first (./run or ./test)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: scripts/install-deps.sh installs it" >&2; exit 2; }
exec python3 "$root/scripts/gallery.py" "$EXE" "$1" "${2:-}" "${3:-}"
