#!/usr/bin/env bash
# Installs what is missing, builds the fuzz targets of tests/fuzz with clang,
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer (build-fuzz/),
# and runs each for SECONDS seconds (default 60).
#
#     bash scripts/fuzz.sh [SECONDS]
#
# Each target starts from its seed corpus (tests/fuzz/corpus/NAME/) and its
# regression inputs (tests/fuzz/regressions/NAME/), which stay as they are;
# the inputs it finds go to build-fuzz/work/NAME/. A finding (a crash, a
# sanitizer report, a leak, a time-out or too much memory) is kept in
# build-fuzz/findings/NAME/; once mended, its input belongs in
# tests/fuzz/regressions/NAME/. The script fails when any target found
# something.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
case "$seconds" in
    '' | *[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DPBX_SANITIZE=ON -DPBX_FUZZ=ON -DPBX_BUILD_BENCH=OFF
cmake --build build-fuzz -j "$jobs" --target pbx_fuzz_targets

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for program in build-fuzz/tests/fuzz/fuzz-*; do
    [ -x "$program" ] || continue
    name=${program##*/fuzz-}
    work=build-fuzz/work/$name
    findings=build-fuzz/findings/$name
    mkdir -p "$work" "$findings" "tests/fuzz/corpus/$name" "tests/fuzz/regressions/$name"
    echo "== $name: ${seconds}s"
    if ! "$program" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$work" "tests/fuzz/corpus/$name" "tests/fuzz/regressions/$name" \
        > "build-fuzz/$name.log" 2>&1; then
        failed+=("$name")
        echo "   finding kept in $findings/ (log: build-fuzz/$name.log)"
    fi
    grep -E '^stat::number_of_executed_units' "build-fuzz/$name.log" | sed 's/^/   /' || true
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "findings: ${failed[*]}"
    exit 1
fi
echo "no findings"
