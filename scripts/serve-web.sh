#!/usr/bin/env bash
# Serves build-web/site/ on 127.0.0.1 (port 8080, or --port N) with the headers the page needs.
set -euo pipefail
exec python3 "$(dirname "$0")/serve-web.py" "$@"
