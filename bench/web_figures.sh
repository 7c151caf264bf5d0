#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The browser build's figures beside the desktop's, in one run (bench/web_figures.py says which):
# gzip transfer, first menu frame, world step and frames per second in early play.
# Usage: bench/web_figures.sh [BUILD_DIR [--reps N]]   (the desktop's release build; default build-bench)
# Skipped, saying so, where the browser build cannot be made (scripts/ensure-deps web).
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
[ $# -gt 0 ] && shift
if ! command -v emcc >/dev/null 2>&1 || ! command -v chromium >/dev/null 2>&1 \
   || ! /usr/bin/python3 -c "import websocket" 2>/dev/null; then
  echo "web_figures: skipped (needs emscripten, chromium and python3-websocket: scripts/ensure-deps web)"
  exit 0
fi
[ -x "$build/run/replaycheck" ] || { echo "web_figures: no $build/run/replaycheck"; exit 1; }
scripts/build-web --no-install >/dev/null || { echo "web_figures: the browser build failed"; exit 1; }
SC_BENCH_BUILD=$build exec /usr/bin/python3 bench/web_figures.py build-web "$build/run" "$@"
