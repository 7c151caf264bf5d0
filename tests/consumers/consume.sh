#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# engine3d used from source by another project: add_subdirectory() of the repository, or
# FetchContent of an archive of its tracked files (a local file: no network). The consumer's C
# program is built on engine3d::engine3d (the shared library, or the static one with
# BUILD_SHARED_LIBS OFF) and run headless; the consumer fails to configure if anything but the
# engine was (tests/consumers/check_only_engine.cmake).
# Usage: tests/consumers/consume.sh subdirectory|fetchcontent SOURCE_DIR
set -euo pipefail
mode=${1:?usage: consume.sh subdirectory|fetchcontent SOURCE_DIR}
src=$(cd "${2:?usage: consume.sh subdirectory|fetchcontent SOURCE_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/consume.XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() { echo "consume ($mode): $*" >&2; exit 1; }

args=(-DCMAKE_BUILD_TYPE=Release)
case $mode in
  subdirectory)
    args+=(-DENGINE3D_SOURCE="$src")
    want=shared ;;
  fetchcontent)
    # The tracked files as the work tree has them (what a release archive of this state holds).
    (cd "$src" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      tar --null -T - --transform 's,^,engine3d/,' -czf "$work/engine3d.tar.gz")
    args+=(-DENGINE3D_ARCHIVE="$work/engine3d.tar.gz" -DENGINE3D_SHA256="$(sha256sum "$work/engine3d.tar.gz" | cut -d' ' -f1)"
           -DBUILD_SHARED_LIBS=OFF)
    want=static ;;
  *) fail "unknown mode" ;;
esac
cmake -S "$here/$mode" -B "$work/build" "${args[@]}" >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "configure failed"; }
cmake --build "$work/build" -j8 >"$work/build.log" 2>&1 || { tail -30 "$work/build.log" >&2; fail "build failed"; }
if readelf -d "$work/build/consumer" | grep -q 'NEEDED.*libengine3d'; then linked=shared; else linked=static; fi
[ $linked = $want ] || fail "the consumer links the $linked library, not the $want one"
[ ! -e "$work/build/engine3d/run" ] && [ ! -e "$work/build/_deps/engine3d-build/run" ] || fail "the game's art was made"
out=$(ENGINE3D_BACKEND=headless "$work/build/consumer" 2>/dev/null) || fail "the consumer failed"
[[ $out =~ ^"consumer: ball made, missing model 0: engine3d: cannot load mesh no-such.x: " ]] || fail "the consumer said: $out"
echo "consume ($mode): only the engine configured, the consumer on the $want library: $out"
