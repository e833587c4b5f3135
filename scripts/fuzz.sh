#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a few seconds on its seed corpus in
# fuzz/corpus/<name>/. A crash, a leak or a failed check fails the run; the input that did it
# is kept in build/fuzz/runs/<name>/artifacts/ (make it a test).
#   scripts/fuzz.sh              every target, $PANTEGRA_FUZZ_SECONDS (default 5) each
#   scripts/fuzz.sh hive srecord only these
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

seconds=${PANTEGRA_FUZZ_SECONDS:-5}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${PANTEGRA_JOBS:-$(nproc)}"

runs=build/fuzz/runs
failed=()
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in build/fuzz/fuzz/*_fuzz; do
        targets+=("$(basename "$f" _fuzz)")
    done
fi
for name in "${targets[@]}"; do
    dir=$runs/$name
    rm -rf "$dir"
    mkdir -p "$dir/corpus" "$dir/artifacts"
    # New inputs go to the scratch corpus (the first folder); the seeds in the repo stay as
    # they are.
    if build/fuzz/fuzz/${name}_fuzz -max_total_time="$seconds" -timeout=10 \
        -artifact_prefix="$dir/artifacts/" "$dir/corpus" "fuzz/corpus/$name" >"$dir/log" 2>&1; then
        echo "fuzz: $name ok ($(grep -o 'Done [0-9]* runs' "$dir/log" | tail -n 1 || true))"
    else
        echo "fuzz: $name FAILED, see $dir/log"
        tail -n 30 "$dir/log"
        failed+=("$name")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: failed: ${failed[*]}"
    exit 1
fi
