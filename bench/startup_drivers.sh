#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Start-up to the first title-menu frame and resident memory there, whatever becomes of the sound:
# the machine's own audio driver, SDL's "dummy" one (a device that opens, as on a player's machine)
# and one that does not exist (no sound at all). Medians of several runs, through the real renderer.
# Needs the benchmarks built (bench/run builds them first).
set -euo pipefail
cd "$(dirname "$0")/../build-bench/run"
runs=${STARTUP_RUNS:-7}
export LIBGL_ALWAYS_SOFTWARE=1
xrun() {
  if [ -z "${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 1024x768x24" "$@"; else "$@"; fi
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
for driver in default dummy no-such-driver; do
  ms=() mb=() settled=()
  for _ in $(seq "$runs"); do
    if [ "$driver" = default ]; then
      out=$(env -u SDL_AUDIODRIVER bash -c "$(declare -f xrun); xrun ../bench_startup" 2>/dev/null)
    else
      out=$(SDL_AUDIODRIVER=$driver bash -c "$(declare -f xrun); xrun ../bench_startup" 2>/dev/null)
    fi
    line=$(echo "$out" | grep '^startup: first menu frame')
    # "startup: first menu frame N ms after process start (M ms after main); resident R MB"
    ms+=("$(echo "$line" | awk '{print $5}')")
    mb+=("$(echo "$line" | awk '{print $15}')")
    settled+=("$(echo "$out" | grep 'after 60 menu frames' | awk '{print $3}')")
  done
  # The fastest run too: on a shared machine the median moves with the others' load.
  printf 'startup (%s audio driver): first menu frame %s ms after process start (median of %d, fastest %s; goal under 180), resident %s MB there, %s MB a second later\n' \
    "$driver" "$(printf '%s\n' "${ms[@]}" | median)" "$runs" "$(printf '%s\n' "${ms[@]}" | sort -n | head -1)" \
    "$(printf '%s\n' "${mb[@]}" | median)" "$(printf '%s\n' "${settled[@]}" | median)"
done
