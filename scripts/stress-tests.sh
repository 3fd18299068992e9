#!/usr/bin/env bash
# Runs the whole test suite under load, to find tests that pass only on an
# idle machine: builds the test build, then runs every test ROUNDS times
# (default 20) with twice as many parallel tests as there are CPUs, while a
# load of its own keeps every core busy part of the time. At the end it
# prints each test that failed and in how many rounds. A tool for people,
# not part of CI.
#
#   bash scripts/stress-tests.sh [ROUNDS]
#
# STRESS_LOAD_PERCENT (default 50) is the share of each core the load takes;
# the load stops when the script ends, however it ends.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-20}
load_percent=${STRESS_LOAD_PERCENT:-50}
if ! [[ $rounds =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [ROUNDS]" >&2
    exit 2
fi
if ! [[ $load_percent =~ ^[0-9]+$ ]] || ((load_percent > 100)); then
    echo "STRESS_LOAD_PERCENT must be 0-100" >&2
    exit 2
fi

bash scripts/install-deps.sh

cpus=$(nproc 2>/dev/null || echo 2)
build_jobs=$(((cpus + 1) / 2))
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DPBX_SANITIZE=ON >/dev/null
cmake --build build-test -j "$build_jobs"

# One worker pinned to each core: busy for load_percent of every 100 ms,
# asleep for the rest.
load_worker() {
    local busy_us=$(($1 * 1000)) idle_s
    idle_s=$(printf '0.%03d' $((100 - $1)))
    local end
    while :; do
        end=$((${EPOCHREALTIME/./} + busy_us))
        while ((${EPOCHREALTIME/./} < end)); do :; done
        if ((busy_us < 100000)); then sleep "$idle_s"; fi
    done
}
# Everything this script started in the background: the load workers and
# the running round (in the background, so that a signal is handled at once).
load_pids=()
round_pid=
stop_children() {
    local pid
    for pid in $round_pid "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in $round_pid "${load_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    load_pids=()
    round_pid=
}
trap stop_children EXIT
trap 'exit 130' INT TERM
if ((load_percent > 0)); then
    for ((core = 0; core < cpus; ++core)); do
        if command -v taskset >/dev/null; then
            taskset -c "$core" bash -c "$(declare -f load_worker); load_worker $load_percent" &
        else
            bash -c "$(declare -f load_worker); load_worker $load_percent" &
        fi
        load_pids+=("$!")
    done
fi

export QT_QPA_PLATFORM=offscreen
failed_log=build-test/Testing/Temporary/LastTestsFailed.log
declare -A failures=()
failed_rounds=0
for ((round = 1; round <= rounds; ++round)); do
    rm -f "$failed_log"
    ctest --test-dir build-test -j $((2 * cpus)) --output-on-failure >"build-test/stress-round-$round.log" 2>&1 &
    round_pid=$!
    round_passed=0
    wait "$round_pid" && round_passed=1
    round_pid=
    if ((round_passed)); then
        echo "round $round/$rounds: passed"
        rm -f "build-test/stress-round-$round.log"
        continue
    fi
    failed_rounds=$((failed_rounds + 1))
    echo "round $round/$rounds: failed (build-test/stress-round-$round.log)"
    if [[ -f $failed_log ]]; then
        # Lines "NUMBER:NAME".
        while IFS= read -r line; do
            name=${line#*:}
            failures[$name]=$((${failures[$name]:-0} + 1))
            echo "    $name"
        done <"$failed_log"
    fi
done

stop_children
echo
if ((failed_rounds == 0)); then
    echo "all $rounds rounds passed"
    exit 0
fi
echo "$failed_rounds of $rounds rounds failed; failures by test:"
for name in "${!failures[@]}"; do
    printf '%6d  %s\n' "${failures[$name]}" "$name"
done | sort -k1,1nr -k2
exit 1
