#!/usr/bin/env bash
# The browser test: skipped (exit 77) when there is no web build; otherwise installs what it needs (Debian's
# Chromium, puppeteer-core from npm without a browser of its own), serves build-web/site/ on a free port and
# plays the page, then tries its storage and life (lifecycle.test.mjs). Argument: the desktop executable,
# whose picture the page's is compared with.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
desktop=$(realpath "${1:?usage: run.sh DESKTOP_EXECUTABLE}")
if [ ! -f "$root/build-web/site/index.html" ]; then
  echo "skipped: no web build (scripts/build-web.sh makes build-web/)"
  exit 77
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if ! command -v chromium >/dev/null; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends chromium xvfb xauth
fi
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  (cd "$here" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --silent)
fi
out=$(mktemp -d)
python3 "$root/scripts/serve-web.py" --port 0 >"$out/server.txt" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -s "$out/server.txt" ] && break; sleep 0.1; done
address=$(head -1 "$out/server.txt")
echo "page at $address; pictures in $out"
cd "$here"
status=0
node game.test.mjs "$address" "$desktop" "$out" || status=1
node lifecycle.test.mjs "$address" || status=1
exit $status
