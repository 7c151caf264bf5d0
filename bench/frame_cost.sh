#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# What a frame costs, on the software rasterizer pinned to the same cores for everything measured:
#  1. the game's own scenes (bench_frame_cost: the title menu, early play and a busy late scene,
#     the same frames each run), their CPU per shown frame and each renderer pass timed apart;
#  2. early play side by side with the peer game (Debian's chromium-bsu, when installed), both
#     played alike (Fire held, the ship swept left and right) on one Xvfb each, and each one's
#     shown frames counted at the swap: the CPU per shown frame of ours over the peer's.
# Usage: bench/frame_cost.sh [BUILD_DIR]   (default build-bench, a Release build with the benchmarks)
# Env: RUNS (3), CORES (0-5), LP_NUM_THREADS (6), SECONDS_EACH (10), SCENES ("title early late"),
#      PEER=0 leaves out the side-by-side play, SHOTS (a folder: keeps each scene's last frame).
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
[ -x "$build/bench_frame_cost" ] || { echo "frame cost: no $build/bench_frame_cost (build the bench preset)"; exit 1; }
build=$(cd "$build" && pwd)
run="$build/run"
runs=${RUNS:-3}
span=${SECONDS_EACH:-10}
pin=(taskset -c "${CORES:-0-5}")
export LP_NUM_THREADS=${LP_NUM_THREADS:-6} LIBGL_ALWAYS_SOFTWARE=1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# ---- 1. the game's scenes ----------------------------------------------------------------------
for r in $(seq "$runs"); do
  for scene in ${SCENES:-title early late}; do
    for passes in "" --passes; do
      shot=()
      [ -n "${SHOTS:-}" ] && [ -z "$passes" ] && mkdir -p "$SHOTS" && shot=(--shot "$SHOTS/$scene-$r.bmp")
      (cd "$run" && "${pin[@]}" xvfb-run -a -s "-screen 0 1024x768x24" ../bench_frame_cost "$scene" $passes \
        --seconds "$span" "${shot[@]}" 2>>"$out/err") | grep '^RESULT' | tee -a "$out/scenes"
    done
  done
done
python3 - "$out/scenes" <<'PY'
import collections, statistics as st, sys
rows = collections.defaultdict(list)
for line in open(sys.argv[1]):
    kv = dict(t.split('=', 1) for t in line.split()[1:])
    rows[(kv['scene'], kv['passes'])].append(kv)
names = ['setup', 'clear', 'backdrop', 'meshes', 'glow_sprites', 'alpha_sprites', '2d', 'present']
for scene in ('title', 'early', 'late'):
    plain, timed = rows.get((scene, '0'), []), rows.get((scene, '1'), [])
    if not plain:
        continue
    f = lambda k: [float(r[k]) for r in plain]
    print(f"scene {scene}: {st.median(f('fps')):.1f} fps, CPU {st.median(f('cpu_ms_per_frame')):.2f} ms a frame "
          f"({min(f('cpu_ms_per_frame')):.2f}-{max(f('cpu_ms_per_frame')):.2f}), {st.median(f('cpu_pct')):.0f} % of a core"
          f" ({len(plain)} runs)")
    if timed:
        parts = []
        for n in names:
            w = st.median(float(r[n + '_ms'].split('/')[0]) for r in timed)
            c = st.median(float(r[n + '_ms'].split('/')[1]) for r in timed)
            parts.append(f"{n} {w:.2f}/{c:.2f}")
        whole = st.median(float(r['frame_cpu_ms']) for r in timed)
        print(f"  passes, wall/CPU ms a frame: " + ", ".join(parts) + f"; whole frame CPU {whole:.2f}")
PY

# ---- 2. early play against the peer --------------------------------------------------------------
[ "${PEER:-1}" = 0 ] && exit 0
if [ ! -x /usr/games/chromium-bsu ]; then
  echo "peer play: skipped, chromium-bsu is not installed"
  exit 0
fi
gcc -O2 -shared -fPIC bench/swap_count.c -o "$out/swap_count.so" -ldl || exit 1
tick=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
swaps() { tr -d ' \n' <"$1" 2>/dev/null || echo 0; }

# play NAME DIR START COMMAND...: START is how play begins ("click X,Y" in the window, or "key K")
play() {
  local name=$1 dir=$2 start=$3
  shift 3
  local x="$out/x-$name" home="$out/home-$name"
  mkdir -p "$home"
  rm -f "$x.display"
  "${pin[@]}" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$x.display" >/dev/null 2>&1 &
  local xpid=$!
  for _ in $(seq 50); do [ -s "$x.display" ] && break; sleep 0.1; done
  local display=:$(cat "$x.display")
  (cd "$dir" && DISPLAY=$display HOME=$home XDG_CONFIG_HOME=$home XDG_DATA_HOME=$home \
    CHROMIUM_BSU_SCORE="$home/scores" SWAP_COUNT_FILE="$x.swaps" LD_PRELOAD="$out/swap_count.so" \
    exec "${pin[@]}" "$@" >/dev/null 2>&1) &
  local gpid=$!
  sleep 3
  local win
  win=$(DISPLAY=$display xdotool search --pid "$gpid" 2>/dev/null | head -1)
  DISPLAY=$display xdotool windowfocus --sync "$win" >/dev/null 2>&1
  case $start in
    click*) DISPLAY=$display xdotool mousemove --window "$win" ${start#click } click 1 >/dev/null 2>&1 ;;
    key*) DISPLAY=$display xdotool key ${start#key } >/dev/null 2>&1 ;;
  esac
  DISPLAY=$display xdotool keydown space >/dev/null 2>&1
  (while :; do
    for k in Left:0.5 Right:1.0 Left:0.5; do
      DISPLAY=$display xdotool keydown "${k%:*}" >/dev/null 2>&1
      sleep "${k#*:}"
      DISPLAY=$display xdotool keyup "${k%:*}" >/dev/null 2>&1
    done
  done) &
  local sweeper=$!
  sleep 5
  local c0 s0 t0 c1 s1 t1
  c0=$(cpu_ticks "$gpid"); s0=$(swaps "$x.swaps"); t0=$(date +%s.%N)
  sleep "$span"
  c1=$(cpu_ticks "$gpid"); s1=$(swaps "$x.swaps"); t1=$(date +%s.%N)
  kill "$sweeper" 2>/dev/null
  wait "$sweeper" 2>/dev/null
  kill "$gpid" 2>/dev/null
  wait "$gpid" 2>/dev/null
  kill "$xpid" 2>/dev/null
  wait "$xpid" 2>/dev/null
  awk -v n="$name" -v c="$((c1 - c0))" -v k="$tick" -v f="$((s1 - s0))" -v a="$t0" -v b="$t1" 'BEGIN {
    s = b - a; printf "PLAY %s fps=%.1f cpu_pct=%.0f cpu_ms_per_frame=%.2f\n", n, f / s, 100 * c / k / s, f ? 1000 * c / k / f : 0 }'
}

for r in $(seq "$runs"); do
  play ours "$run" "click 400 260" "$run/starcorridor" --windowed --mute
  play peer /tmp "key Return" /usr/games/chromium-bsu
done | tee "$out/play"
python3 - "$out/play" <<'PY'
import collections, statistics as st, sys
rows = collections.defaultdict(list)
for line in open(sys.argv[1]):
    kv = dict(t.split('=', 1) for t in line.split()[2:])
    rows[line.split()[1]].append(kv)
if rows.get('ours') and rows.get('peer'):
    m = {g: {k: st.median(float(r[k]) for r in rows[g]) for k in ('fps', 'cpu_pct', 'cpu_ms_per_frame')} for g in rows}
    o, p = m['ours'], m['peer']
    print(f"early play: ours {o['fps']:.1f} fps at {o['cpu_pct']:.0f} % of a core, {o['cpu_ms_per_frame']:.2f} ms a frame; "
          f"peer {p['fps']:.1f} fps at {p['cpu_pct']:.0f} %, {p['cpu_ms_per_frame']:.2f} ms | "
          f"CPU per shown frame ours/peer {o['cpu_ms_per_frame'] / p['cpu_ms_per_frame']:.2f}")
PY
