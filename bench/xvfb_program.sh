# SPDX-License-Identifier: Zlib
# Sourced by the benchmarks that measure a whole program on a display of its own.
# xvfb_start TMP DIR OUT COMMAND...: runs COMMAND in DIR under xvfb-run, its output to OUT. The
# program's own pid, display and X authority come back through files in TMP (xvfb-run wraps it):
# sets XVFB_PID, XVFB_WRAPPER, XVFB_DISPLAY and XVFB_XAUTH. Fails (with the wrapper stopped) when
# the program did not start within ten seconds.
xvfb_start() {
  local tmp=$1 dir=$2 out=$3
  shift 3
  xvfb-run -a -s "-screen 0 1024x768x24" sh -c \
    'echo "$DISPLAY" >"$0/display"; echo "$XAUTHORITY" >"$0/xauth"; echo $$ >"$0/pid"
     cd "$1" && out=$2 && shift 2 && exec "$@" >"$out" 2>/dev/null' "$tmp" "$dir" "$out" "$@" &
  XVFB_WRAPPER=$!
  for _ in $(seq 100); do
    [ -s "$tmp/pid" ] && [ -s "$tmp/display" ] && break
    sleep 0.1
  done
  XVFB_PID=$(cat "$tmp/pid" 2>/dev/null)
  if [ -z "$XVFB_PID" ]; then
    kill "$XVFB_WRAPPER" 2>/dev/null
    return 1
  fi
  XVFB_DISPLAY=$(cat "$tmp/display")
  XVFB_XAUTH=$(cat "$tmp/xauth")
}
