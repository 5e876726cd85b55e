#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang (the fuzz preset) and runs each for a bounded time from
# its committed seed corpus, on two workers. A crash, a hang, a leak or undefined behaviour fails
# the run; the input that caused it is kept in build/fuzz/artifacts. Each target prints its
# executions. FUZZ_SECONDS sets the time a target runs (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-30}
workers=2
# Target name, then its seed corpus under fuzz/corpus.
targets=(
    "settings settings"
    "plist plist"
    "suspended_game suspended"
    "localized_string localized"
    "script script"
)

cmake --preset fuzz -DKLONDIKE_WERROR=ON
cmake --build --preset fuzz -j "$workers"

build=build/fuzz
artifacts=$build/artifacts
mkdir -p "$artifacts"
failed=0
for entry in "${targets[@]}"; do
    read -r name corpus <<<"$entry"
    program=$build/fuzz/${name}_fuzz
    # The workers grow a scratch copy, so the committed seeds stay as they are.
    scratch=$build/corpus/$name
    rm -rf "$scratch"
    mkdir -p "$scratch"
    cp fuzz/corpus/"$corpus"/* "$scratch"/
    dict=()
    if [[ -f fuzz/$corpus.dict ]]; then
        dict=("-dict=fuzz/$corpus.dict")
    fi
    pids=()
    for ((worker = 0; worker < workers; ++worker)); do
        "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$artifacts/$name-" -print_final_stats=1 "${dict[@]}" \
            "$scratch" >"$build/$name-$worker.log" 2>&1 &
        pids+=($!)
    done
    status=0
    for pid in "${pids[@]}"; do
        wait "$pid" || status=1
    done
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$name"-*.log |
        awk '{ total += $1 } END { print total + 0 }')
    if ((status != 0)); then
        echo "fuzz: $name FAILED after $executions executions; logs in $build/$name-*.log"
        tail -n 40 "$build/$name"-*.log
        failed=1
    else
        echo "fuzz: $name executions=$executions seconds=$seconds workers=$workers"
    fi
done
exit "$failed"
