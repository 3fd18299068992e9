#!/usr/bin/env bash
# Installs what the tool and the tests need and is missing, builds the test
# build (AddressSanitizer and UndefinedBehaviorSanitizer) and runs every
# test, runs the platform, engine, phone-book and web tests once more with
# every plain way (build-plain/), then builds the fuzz targets with clang and
# runs each for a few seconds (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DPBX_SANITIZE=ON
cmake --build build-test -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-test --output-on-failure -j "$jobs"

# The tests of these folders once more with every plain way: the build
# without the fast ways chosen at build time (-DPBX_PLAIN_WAYS=ON), only
# their test programs, run with the switches of the fast ways on their plain
# ways (PBX_PLAIN_WAYS=1). A test that compares a fast way with its plain
# way still sets its switch itself.
plain_folders=(platform engine phonebook web)
plain_programs=()
for folder in "${plain_folders[@]}"; do plain_programs+=("pbx_${folder}_tests"); done
plain_labels=$(IFS='|'; echo "${plain_folders[*]}")
cmake -S . -B build-plain -DCMAKE_BUILD_TYPE=Debug -DPBX_SANITIZE=ON -DPBX_PLAIN_WAYS=ON -DPBX_BUILD_BENCH=OFF
cmake --build build-plain -j "$jobs" --target "${plain_programs[@]}"
PBX_PLAIN_WAYS=1 ctest --test-dir build-plain --output-on-failure -j "$jobs" -L "^($plain_labels)\$"

# The fuzz targets keep building and running; their corpora were replayed
# above in the test build already.
bash scripts/fuzz.sh 3
