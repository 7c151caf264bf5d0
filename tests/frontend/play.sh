#!/bin/sh
# SPDX-License-Identifier: Zlib
# Plays the real program on a virtual display, the way a person would, and keeps screenshots.
#
#   tests/frontend/play.sh [build folder] [screenshot folder]
#
# Starts <build>/run/starcorridor from <build>/run under xvfb-run with software OpenGL, clicks
# through the menu and the instructions with xdotool, plays for about a minute with keys held
# (fire, steering, a pause), ends the game with Esc, types a name if asked, shows the table and
# quits from the menu. Screenshots (PNG, whole virtual screen): menu, menu_hover, instructions,
# play_*, pause, after_game, table, menu_again. The run folder's scores.dat is put back as it was.
# Needs xvfb-run, xdotool and ImageMagick's import. Exit status: 0 when the program ran and
# quit with status 0.
set -eu

here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = "--inside" ]; then
  run=$2
  out=$3
  cd "$run"
  shot() {
    import -window root "$out/$1.png"
    echo "gl_play: $1.png"
  }
  # Window-relative canvas point to a screen point: the window is 800 x 600, so the canvas
  # maps 1:1 onto it (placed wherever the display put it).
  point() {
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove $((X + $1)) $((Y + $2))
  }
  click() {
    point "$1" "$2"
    sleep 0.3
    xdotool click 1
  }
  hold() {  # hold <seconds> <key>...
    secs=$1
    shift
    for k in "$@"; do xdotool keydown "$k"; done
    sleep "$secs"
    for k in "$@"; do xdotool keyup "$k"; done
  }

  ./starcorridor > "$out/stdout.txt" 2> "$out/stderr.txt" &
  pid=$!
  win=$(timeout 30 xdotool search --sync --name "Star Corridor" | head -n 1) || {
    echo "gl_play: no game window appeared" >&2
    kill "$pid" 2> /dev/null || true
    exit 1
  }
  xdotool windowactivate "$win" 2> /dev/null || xdotool windowfocus "$win" 2> /dev/null || true
  sleep 3
  point 20 580
  sleep 1
  shot menu
  point 400 260  # over Play: it lights up
  sleep 1
  shot menu_hover

  click 400 440  # Instructions
  sleep 2
  shot instructions
  click 500 565  # Back
  sleep 2

  click 400 260  # Play
  sleep 2
  shot play_start
  # About a minute of play: fire all the time, weave left and right, up and down.
  xdotool keydown space
  hold 4 Left
  hold 4 Up Right
  shot play_1
  hold 4 Down
  hold 4 Left Up
  xdotool key p
  sleep 2
  shot pause
  xdotool key Return
  sleep 1
  hold 5 Right
  hold 5 Left Down
  shot play_2
  hold 5 Up
  hold 5 Right Down
  xdotool key v  # the cockpit view
  hold 5 Left
  shot play_3
  hold 5 Up Right
  xdotool key v
  hold 5 Down Left
  shot play_4
  xdotool keyup space
  xdotool key Escape
  sleep 2
  shot after_game  # the name entry when the score earned a place, else the table
  xdotool type --delay 80 "Xvfb Pilot"
  xdotool key Return
  sleep 2
  shot table
  xdotool key Return
  sleep 2
  shot menu_again
  xdotool key Escape

  status=0
  for _ in $(seq 1 30); do
    if ! kill -0 "$pid" 2> /dev/null; then break; fi
    sleep 1
  done
  if kill -0 "$pid" 2> /dev/null; then
    echo "gl_play: the program did not quit" >&2
    kill "$pid" 2> /dev/null || true
    exit 1
  fi
  wait "$pid" || status=$?
  echo "gl_play: program exit status $status"
  exit "$status"
fi

build=$(cd "${1:-$here/../../build}" && pwd)
out=${2:-$build/gl_play}
run=$build/run
for tool in xvfb-run xdotool import; do
  command -v "$tool" > /dev/null || { echo "gl_play: $tool is not installed" >&2; exit 2; }
done
[ -x "$run/starcorridor" ] || { echo "gl_play: $run/starcorridor is not built" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Keep the run folder's table as it was.
saved=""
if [ -e "$run/scores.dat" ]; then
  saved=$(mktemp)
  cp -p "$run/scores.dat" "$saved"
fi
restore() {
  if [ -n "$saved" ]; then
    cp -p "$saved" "$run/scores.dat"
    rm -f "$saved"
  else
    rm -f "$run/scores.dat"
  fi
}
trap restore EXIT

status=0
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1024x768x24" sh "$here/play.sh" --inside "$run" "$out" || status=$?
echo "gl_play: screenshots in $out"
exit "$status"
