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
#
# On a busy machine an input can take longer than the time-out, or the
# memory can pass its limit, only because other work held the processor. So
# an input reported for a time-out or for memory is run again alone, with
# the time-out counted in processor time rather than on the clock: only when
# it fails again is it a finding. Otherwise it goes to build-fuzz/slow/NAME/,
# with the inputs that libFuzzer reported as slow, and the target goes on
# fuzzing for the rest of its time.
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

# Seconds one input may take, and the memory limit in MB.
unit_timeout=20
rss_limit=2048
# How often a target starts again after an input that was slow only under
# load.
restarts=3

# Runs INPUT alone through PROGRAM: fails when it takes more than the
# time-out in processor time (the limit of the process, so a busy machine
# does not count) or ten times the time-out on the clock, or passes the
# memory limit again.
replay_alone() {
    local program=$1 input=$2
    (
        ulimit -t "$unit_timeout"
        exec "$program" -timeout=$((10 * unit_timeout)) -rss_limit_mb="$rss_limit" "$input"
    )
}

failed=()
for program in build-fuzz/tests/fuzz/fuzz-*; do
    [ -x "$program" ] || continue
    name=${program##*/fuzz-}
    work=build-fuzz/work/$name
    findings=build-fuzz/findings/$name
    slow=build-fuzz/slow/$name
    log=build-fuzz/$name.log
    mkdir -p "$work" "$findings" "$slow" "tests/fuzz/corpus/$name" "tests/fuzz/regressions/$name"
    echo "== $name: ${seconds}s"
    : >"$log"
    found=0
    executed=0
    started=$SECONDS
    for ((run = 0; run <= restarts; ++run)); do
        left=$((seconds - (SECONDS - started)))
        if ((run > 0 && left <= 0)); then break; fi
        # Each run writes its artifacts into a folder of its own, so that
        # they can be told apart from those of earlier runs.
        artifacts=$(mktemp -d "build-fuzz/artifacts-$name.XXXXXX")
        run_log=$artifacts.log
        status=0
        "$program" -max_total_time="$left" -timeout="$unit_timeout" -rss_limit_mb="$rss_limit" \
            -print_final_stats=1 -artifact_prefix="$artifacts/" \
            "$work" "tests/fuzz/corpus/$name" "tests/fuzz/regressions/$name" >"$run_log" 2>&1 || status=$?
        units=$(grep -oE '^stat::number_of_executed_units: *[0-9]+' "$run_log" | grep -oE '[0-9]+$' || true)
        executed=$((executed + ${units:-0}))
        cat "$run_log" >>"$log"
        rm -f "$run_log"
        load_only=0
        for artifact in "$artifacts"/*; do
            [ -e "$artifact" ] || continue
            case "${artifact##*/}" in
                slow-unit-*) mv "$artifact" "$slow/" ;;
                timeout-* | oom-*)
                    if replay_alone "$program" "$artifact" >>"$log" 2>&1; then
                        echo "   ${artifact##*/}: in time and memory when run alone (kept in $slow/)"
                        echo "== ${artifact##*/} ran alone in time and memory: not a finding" >>"$log"
                        mv "$artifact" "$slow/"
                        load_only=1
                    else
                        mv "$artifact" "$findings/"
                        found=1
                    fi
                    ;;
                *) mv "$artifact" "$findings/"; found=1 ;;
            esac
        done
        rmdir "$artifacts"
        if ((found || status == 0)); then break; fi
        # A failure without an artifact (the program did not start, say)
        # is a finding too.
        if ((!load_only)); then found=1; break; fi
    done
    if ((found)); then
        failed+=("$name")
        echo "   finding kept in $findings/ (log: $log)"
    fi
    echo "   stat::number_of_executed_units: $executed"
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "findings: ${failed[*]}"
    exit 1
fi
echo "no findings"
