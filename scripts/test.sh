#!/usr/bin/env bash
# Installs what the tool and the tests need and is missing, builds the test
# build (AddressSanitizer and UndefinedBehaviorSanitizer) and runs every
# test, then builds the fuzz targets with clang and runs each for a few
# seconds (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DPBX_SANITIZE=ON
cmake --build build-test -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-test --output-on-failure -j "$jobs"

# The fuzz targets keep building and running; their corpora were replayed
# above in the test build already.
bash scripts/fuzz.sh 3
