#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
[ -x scripts/node-deps.sh ] && scripts/node-deps.sh

jobs=$(nproc)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"

# Most tests wait on simulated devices and timers rather than compute, so a small machine
# runs at least four at once.
test_jobs=$((jobs < 4 ? 4 : jobs))
export QT_QPA_PLATFORM=offscreen
mkdir -p build/asan/screenshots
ctest --preset asan -j "$test_jobs" "$@"
echo "Screenshots of the windows under test: build/asan/screenshots/"
