#!/usr/bin/env bash
# Runs the whole test suite under load, to find tests that pass only on an
# idle machine: builds the test build, then runs every test ROUNDS times
# (default 20) while a load of its own keeps the cores busy. At the end it
# prints each test that failed and in how many rounds; the logs of the
# failed rounds stay in build-test/stress-round-N.log. A tool for people,
# not part of CI.
#
#   bash scripts/stress-tests.sh [ROUNDS]
#
# Two kinds of load:
# - STRESS_LOAD_PERCENT (default 50): one process pinned to each core, busy
#   for that share of every 100 ms; the tests run at twice as many in
#   parallel as there are CPUs.
# - STRESS_LOAD_PER_CORE=N: N processes per core that never sleep, so that
#   the cores are oversubscribed (N+1 runnable processes per core with the
#   suite); the tests run at as many in parallel as there are CPUs.
# Only one of the two may be given. The load stops when the script ends,
# however it ends: on its exit and signals, and each load process ends by
# itself once the script is gone (killed with SIGKILL, say).
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-20}
if ! [[ $rounds =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [ROUNDS]" >&2
    exit 2
fi
if [[ -n ${STRESS_LOAD_PER_CORE:-} && -n ${STRESS_LOAD_PERCENT:-} ]]; then
    echo "give STRESS_LOAD_PER_CORE or STRESS_LOAD_PERCENT, not both" >&2
    exit 2
fi
per_core=${STRESS_LOAD_PER_CORE:-0}
load_percent=${STRESS_LOAD_PERCENT:-50}
if ! [[ $per_core =~ ^[0-9]+$ ]] || ((per_core > 64)); then
    echo "STRESS_LOAD_PER_CORE must be 0-64" >&2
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

# One load process: busy for BUSY_PERCENT of every 100 ms and asleep for the
# rest (100: never asleep). Every few milliseconds it checks that the script
# (PARENT) still runs and ends when it does not.
load_worker() {
    local parent=$1 busy_us=$(($2 * 1000)) idle_s end
    idle_s=$(printf '0.%03d' $((100 - $2)))
    while kill -0 "$parent" 2>/dev/null; do
        end=$((${EPOCHREALTIME/./} + busy_us))
        while ((${EPOCHREALTIME/./} < end)); do :; done
        if ((busy_us < 100000)); then sleep "$idle_s"; fi
    done
}
# Everything this script started in the background: the load processes and
# the running round (in the background and in a process group of its own,
# so that a signal is handled at once and the round's tests end with it).
load_pids=()
round_pid=
stop_children() {
    local pid
    if [[ -n $round_pid ]]; then kill -TERM -- "-$round_pid" 2>/dev/null || true; fi
    for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in $round_pid "${load_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    load_pids=()
    round_pid=
}
trap stop_children EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
# Starts one load process on CORE.
start_load() {
    local core=$1 percent=$2
    local program
    program="$(declare -f load_worker); load_worker $$ $percent"
    if command -v taskset >/dev/null; then
        taskset -c "$core" bash -c "$program" &
    else
        bash -c "$program" &
    fi
    load_pids+=("$!")
}
if ((per_core > 0)); then
    test_jobs=$cpus
    load_text="$per_core busy processes per core"
    for ((core = 0; core < cpus; ++core)); do
        for ((n = 0; n < per_core; ++n)); do start_load "$core" 100; done
    done
else
    test_jobs=$((2 * cpus))
    load_text="$load_percent% of each core"
    if ((load_percent > 0)); then
        for ((core = 0; core < cpus; ++core)); do start_load "$core" "$load_percent"; done
    fi
fi
echo "load: $load_text; tests: ctest -j $test_jobs"

export QT_QPA_PLATFORM=offscreen
failed_log=build-test/Testing/Temporary/LastTestsFailed.log
declare -A failures=()
failed_rounds=0
for ((round = 1; round <= rounds; ++round)); do
    rm -f "$failed_log"
    log=build-test/stress-round-$round.log
    echo "load: $load_text; tests: ctest -j $test_jobs" >"$log"
    setsid ctest --test-dir build-test -j "$test_jobs" --output-on-failure >>"$log" 2>&1 &
    round_pid=$!
    round_passed=0
    wait "$round_pid" && round_passed=1
    round_pid=
    if ((round_passed)); then
        echo "round $round/$rounds: passed"
        rm -f "$log"
        continue
    fi
    failed_rounds=$((failed_rounds + 1))
    echo "round $round/$rounds: failed ($log)"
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
    echo "all $rounds rounds passed ($load_text)"
    exit 0
fi
echo "$failed_rounds of $rounds rounds failed ($load_text); failures by test:"
for name in "${!failures[@]}"; do
    printf '%6d  %s\n' "${failures[$name]}" "$name"
done | sort -k1,1nr -k2
exit 1
