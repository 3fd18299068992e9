#!/usr/bin/env bash
# Installs what building and running the tool needs and is missing, builds
# the tool and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh tool

jobs=$(nproc 2>/dev/null || echo 2)
# Only what the tool needs: no tests, no benchmarks.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPBX_BUILD_TESTS=OFF -DPBX_BUILD_BENCH=OFF
cmake --build build -j "$jobs"

# Without a display the program says so and how to start it under Xvfb.
exec build/app/pbxbook "$@"
