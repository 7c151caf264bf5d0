#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# CPU and resident memory of the game's screens under Xvfb on the software renderer, side by side
# in one run with a peer game's title menu (chromium-bsu, when installed) on the same renderer.
# Each program gets its own Xvfb; it settles for SETTLE seconds, then CPU is measured over SPAN.
# Ends with the title menu against the peer's as ratios of the medians over the sets (ours / peer's).
# Usage: bench/screen_cost.sh [BUILD_DIR]   (default build-bench; the game runs from BUILD_DIR/run)
# Env: SETTLE (5), SPAN (5), SETS (1), SHOTS (a folder: keeps a screenshot of each screen measured)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
run="$PWD/$build/run"
[ -x "$run/starcorridor" ] || { echo "no $run/starcorridor"; exit 1; }
settle=${SETTLE:-5}
span=${SPAN:-5}
export LIBGL_ALWAYS_SOFTWARE=1
# shellcheck source=bench/xvfb_program.sh
. bench/xvfb_program.sh
tick=$(getconf CLK_TCK)
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT

# cpu_ticks PID: user + system time of the whole process (all threads)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
rss_mb() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status" 2>/dev/null; }

# measure NAME DIR KEYS COMMAND...: KEYS is an xdotool script run after settling (may be empty)
measure() {
  local name=$1 dir=$2 keys=$3
  shift 3
  local tmp
  tmp=$(mktemp -d)
  if ! xvfb_start "$tmp" "$dir" /dev/null "$@"; then
    echo "$name: did not start"
    rm -rf "$tmp"
    return
  fi
  local pid=$XVFB_PID wrapper=$XVFB_WRAPPER
  sleep "$settle"
  if [ -n "$keys" ]; then
    DISPLAY=$XVFB_DISPLAY XAUTHORITY=$XVFB_XAUTH sh -c "$keys" >/dev/null 2>&1
    sleep 2
  fi
  local c0 c1 t0 t1
  c0=$(cpu_ticks "$pid")
  t0=$(date +%s.%N)
  sleep "$span"
  c1=$(cpu_ticks "$pid")
  t1=$(date +%s.%N)
  local rss
  rss=$(rss_mb "$pid")
  if [ -n "${SHOTS:-}" ]; then  # SHOTS=folder keeps a picture of each measured screen
    mkdir -p "$SHOTS"
    DISPLAY=$XVFB_DISPLAY XAUTHORITY=$XVFB_XAUTH import -window root "$SHOTS/${name// /_}.png" >/dev/null 2>&1
  fi
  awk -v n="$name" -v c="$((c1 - c0))" -v k="$tick" -v a="$t0" -v b="$t1" -v r="$rss" -v f="$figures" \
    'BEGIN {cpu = 100 * c / k / (b - a); printf "%-22s cpu %6.1f%% of one core   rss %6s MB\n", n, cpu, r
            printf "%s\t%.2f\t%s\n", n, cpu, r >> f}'
  kill "$pid" 2>/dev/null
  wait $wrapper 2>/dev/null
  rm -rf "$tmp"
}

# The 800 x 600 window sits centred on the 1024 x 768 screen: canvas point (x, y) is (x + 112, y + 84).
click() { echo "xdotool mousemove $(($1 + 112)) $(($2 + 84)) click 1"; }
for set in $(seq 1 "${SETS:-1}"); do
  measure "title menu" "$run" "" "$run/starcorridor"
  measure "instructions" "$run" "$(click 400 440)" "$run/starcorridor"
  measure "score table" "$run" "$(click 600 400)" "$run/starcorridor"
  measure "pause" "$run" "$(click 400 260); sleep 2; xdotool key p" "$run/starcorridor"
  measure "play" "$run" "$(click 400 260)" "$run/starcorridor"
  if [ -x /usr/games/chromium-bsu ]; then
    measure "peer title menu" "/tmp" "" /usr/games/chromium-bsu
  fi
done

# Title menu against the peer's: medians over the sets, ours divided by the peer's.
awk -F '\t' '
  function median(list,   n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  $1 == "title menu" { oc = oc " " $2; orss = orss " " $3 }
  $1 == "peer title menu" { pc = pc " " $2; prss = prss " " $3 }
  END {
    if (oc == "") exit
    if (pc == "") { print "title menu vs peer: no peer (install chromium-bsu)"; exit }
    printf "title menu vs peer (chromium-bsu): rss %.1f / %.1f MB = %.2f   cpu %.1f%% / %.1f%% = %.2f\n",
           median(orss), median(prss), median(orss) / median(prss), median(oc), median(pc), median(oc) / median(pc)
  }' "$figures"
