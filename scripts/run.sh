#!/usr/bin/env bash
# Builds the application and runs it; with no server root set, on the bundled demo portal.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DORBENTA_TESTS=OFF -DORBENTA_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target orbenta
exec build/release/orbenta "$@"
