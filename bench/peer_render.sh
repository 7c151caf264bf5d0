#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Render cost of one scene (sky, lit spheres, N additive glow sprites, fog) drawn three ways in one
# run: a scene-graph engine with a node per sprite (A), a hand-batched OpenGL 3.3 program, the
# floor (B), and engine3d through its public interface (C). The kit that does it lives beside the
# project (../shared/peer-render/run.sh, or PEER_RENDER=/path/to/run.sh); without it this says so
# and succeeds. Prints each run's RESULT line and, per scene, the medians with C/B and A/C.
# The kit opens engine3d in mode 2 (a window of the canvas's size, as A and B draw). Then the same
# scene in mode 3, desktop full screen, against B again (prog=F, its ratio F/B): on the 1024 x 768
# display the canvas is scaled up on its way to the screen, so F draws 1.64 times B's pixels.
# Usage: bench/peer_render.sh [BUILD_DIR]   (default build-bench: a Release build without sanitizers)
# Env: as the kit's (SETS, NS, PREFIX, SKIP_A); FULLSCREEN=0 leaves out the second part.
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
[ "${FULLSCREEN:-1}" = 0 ] && exit 0
[ -x "$out/B" ] || exit 0

# The kit's engine3d scene, opened full screen instead of in a window.
scene="$(dirname "$kit")/engine3d_scene.cpp"
[ -f "$scene" ] || exit 0
sed 's/engGraphics3D(800, 600, 32, 2)/engGraphics3D(800, 600, 32, 3)/' "$scene" >"$out/full.cpp"
deps=$(grep -o 'pkg_check_modules([A-Z0-9_]* REQUIRED IMPORTED_TARGET [^)]*' CMakeLists.txt | awk '{print $NF}' | tr '\n' ' ')
# shellcheck disable=SC2086
g++ -O2 -std=c++20 -Wall -Wno-unused-result -Iengine/include $(pkg-config --cflags sdl2 epoxy) "$out/full.cpp" \
  -o "$out/F" "$build/libengine3d.a" $(pkg-config --libs $deps) || exit 1
cd "$out"
for set in $(seq 1 "${SETS:-2}"); do
  for n in floor ${NS:-1000 7000}; do
    for p in B F; do
      if [ "$n" = floor ]; then a="0 --floor"; else a=$n; fi
      ${PREFIX:-} env LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1024x768x24" "./$p" $a 2>/dev/null | grep RESULT |
        sed "s/prog=C/prog=F/"
    done
  done
done | tee full.txt
python3 - full.txt <<'PY'
import sys, statistics as st, collections
m = collections.defaultdict(list)
for line in open(sys.argv[1]):
    kv = dict(t.split('=', 1) for t in line.split() if '=' in t)
    m[('floor' if kv['mode'] == 'floor' else kv['N'], kv['prog'])].append(float(kv['median_ms']))
for key in sorted({k for k, _ in m}, key=lambda k: -1 if k == 'floor' else int(k)):
    if (key, 'B') in m and (key, 'F') in m:
        b, f = st.median(m[(key, 'B')]), st.median(m[(key, 'F')])
        print(f"scene {key} full screen: B {b:.1f} ms F {f:.1f} ms | F/B {f / b:.2f}")
PY
