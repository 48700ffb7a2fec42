#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
# Tests build with clang (in about 40 % of GCC's time with the sanitizers, whose checks make most
# of a unit's code), without optimisation (faster to compile; the tests are small), as a unity
# build (sixteen sources a compile: measured without the cache, 232 s on 2 cores against 249 s
# for eight, 73 s on 8 cores against 84 s: fewer units parse the same headers and make the same
# templates) and without the benchmarks; the compile cache lives outside the clone (see
# CMakeLists.txt). For day-to-day work a build folder without -DCMAKE_UNITY_BUILD=ON recompiles
# one file alone.
# A warning stops the build (ORBENTA_WERROR; a GCC build is checked alike with -DORBENTA_WERROR=ON).
# A build folder made by another generator or compiler is started afresh.
if [[ -f build/test/CMakeCache.txt ]] && { ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' build/test/CMakeCache.txt ||
  ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=/usr/bin/clang++-14$' build/test/CMakeCache.txt; }; then
  rm -rf build/test
fi
CC=clang-14 CXX=clang++-14 cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORBENTA_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O0" -DORBENTA_BENCH=OFF -DORBENTA_PCH=ON -DORBENTA_WERROR=ON \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 >/dev/null
cmake --build build/test -j"$jobs"
cd build/test
# GStreamer makes its plugin registry on its first start for a user, in every process that starts
# meanwhile (the media helpers, the web engine's): on a new user's first run the tests that start
# together each waited for it past their limits. The media helper makes it once, before them.
LSAN_OPTIONS=suppressions=../../cmake/lsan-suppressions.txt:use_tls=0 ./orbenta-media --registry || echo "GStreamer's plugin registry could not be made"
# A fresh build folder has no timings of an earlier run, so ctest would start the shards in the
# order it lists them and may end on a long one alone; it starts from the timings kept with the
# tests (any that are missing or out of date only move a test in the queue).
if [[ ! -f Testing/Temporary/CTestCostData.txt ]]; then
  mkdir -p Testing/Temporary
  cp ../../tests/ctest-timings.txt Testing/Temporary/CTestCostData.txt
fi
# Many tests wait on loopback HTTP, helper processes or the real clock, so a few more shards
# than cores keep the cores busy; beyond that they only compete (measured: on 2 cores 6 at once
# took 162 s, 4 about 190 s, 8 177 s; on 8 cores 8 or 12 at once about 114 s, 16 about 128 s).
ctest --output-on-failure -j"$((jobs + 4))" --timeout 300
