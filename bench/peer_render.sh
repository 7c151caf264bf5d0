#!/usr/bin/env bash
# Render cost of one scene (sky, lit spheres, N additive glow sprites, fog) drawn three ways in one
# run: a scene-graph engine with a node per sprite (A), a hand-batched OpenGL 3.3 program, the
# floor (B), and engine3d through its public interface (C). The kit that does it lives beside the
# project (../shared/peer-render/run.sh, or PEER_RENDER=/path/to/run.sh); without it this says so
# and succeeds. Prints each run's RESULT line and, per scene, the medians with C/B and A/C.
# Usage: bench/peer_render.sh [BUILD_DIR]   (default build-bench: a Release build without sanitizers)
# Env: as the kit's (SETS, NS, PREFIX, SKIP_A).
set -uo pipefail
cd "$(dirname "$0")/.."
kit=${PEER_RENDER:-../shared/peer-render/run.sh}
if [ ! -f "$kit" ]; then
  echo "peer render: skipped, no kit at $kit"
  exit 0
fi
build=${1:-build-bench}
[ -f "$build/libengine3d.a" ] || { echo "peer render: no $build/libengine3d.a (build it first)"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
OUT="$out" bash "$kit" "$PWD" "$PWD/$build" 2>&1 | grep -E '^(RESULT|scene|no )'
