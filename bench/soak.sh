#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The long soak: 100,000 game steps over many games, with the sanitizers (nothing may trip) and without
# them (memory after game 50 within 5 % of that after game 5).
set -euo pipefail
cd "$(dirname "$0")/.."
steps=${SOAK_STEPS:-100000}
cmake -S . -B build-test -DSC_SANITIZE=ON -DSC_BENCH=OFF >/dev/null
cmake --build build-test -j"$(nproc)" --target test_soak
cmake -S . -B build-soak -DCMAKE_BUILD_TYPE=Release -DSC_SANITIZE=OFF -DSC_BENCH=OFF >/dev/null
cmake --build build-soak -j"$(nproc)" --target test_soak
export ENGINE3D_BACKEND=headless SC_SOAK_STEPS=$steps SC_SOAK_GAME_STEPS=${SOAK_GAME_STEPS:-1500}
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
for b in build-test build-soak; do
  echo "== soak ($b)"
  (cd $b/run && ../test_soak --gtest_brief=1 | grep -E 'soak:|PASSED|FAILED|Failure|expected|Which is')
done
