#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Frame rate of early play under Xvfb on the software renderer, as --show-fps reports it, for the
# frames drawn between steps and for the classic loop (one frame a step). Xvfb has no vertical
# blank, so the engine's own pacing (60 Hz) sets the rate.
# Usage: bench/play_fps.sh [BUILD_DIR]   (default build-bench; the game runs from BUILD_DIR/run)
# Env: SPAN (6 s of play), RECORD (a folder: also keeps 2 s of play as PNG screenshots, taken as
#      fast as ImageMagick's import can, and says how many of them differ from the one before)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
run="$PWD/$build/run"
[ -x "$run/starcorridor" ] || { echo "no $run/starcorridor"; exit 1; }
span=${SPAN:-6}
export LIBGL_ALWAYS_SOFTWARE=1
# shellcheck source=bench/xvfb_program.sh
. bench/xvfb_program.sh

# play NAME SWITCHES...: prints the fps lines of the play's seconds after the first
play() {
  local name=$1
  shift
  local tmp
  tmp=$(mktemp -d)
  if ! xvfb_start "$tmp" "$run" "$tmp/out" "$run/starcorridor" --windowed --show-fps "$@"; then
    echo "$name: did not start"
    rm -rf "$tmp"
    return
  fi
  local pid=$XVFB_PID wrapper=$XVFB_WRAPPER
  export DISPLAY=$XVFB_DISPLAY XAUTHORITY=$XVFB_XAUTH
  sleep 3
  # The 800 x 600 window sits centred on the 1024 x 768 screen: Play is at canvas (400, 260).
  xdotool mousemove 512 344 click 1 >/dev/null 2>&1
  sleep 1
  xdotool keydown space >/dev/null 2>&1
  if [ -n "${RECORD:-}" ]; then
    local dir="$RECORD/$name"
    rm -rf "$dir"
    mkdir -p "$dir"
    local end n=0
    end=$(($(date +%s%N) + 2000000000))
    while [ "$(date +%s%N)" -lt "$end" ]; do
      import -window root -crop 800x600+112+84 "$dir/$(printf %03d $n).png" >/dev/null 2>&1
      n=$((n + 1))
    done
    local same=0 pairs=0 prev=""
    for f in "$dir"/*.png; do
      if [ -n "$prev" ]; then
        pairs=$((pairs + 1))
        # pixels that differ between two consecutive shots
        d=$(compare -metric AE "$prev" "$f" null: 2>&1 | cut -d' ' -f1)
        [ "${d%.*}" = 0 ] && same=$((same + 1))
      fi
      prev=$f
    done
    echo "$name: $n shots in 2 s, $same of $pairs equal to the one before"
  fi
  sleep "$span"
  xdotool keyup space >/dev/null 2>&1
  kill "$pid" 2>/dev/null
  wait $wrapper 2>/dev/null
  # The first line covers the second play began in (the menu's click and the first frames).
  local rates
  rates=$(grep '^fps ' "$tmp/out" | tail -n +2 | cut -d' ' -f2 | tr '\n' ' ')
  echo "$name: fps each second of play: $rates"
  rm -rf "$tmp"
}

play "smooth"
play "classic" --classic
