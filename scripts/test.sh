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

export QT_QPA_PLATFORM=offscreen
mkdir -p build/asan/screenshots
ctest --preset asan -j "$jobs" "$@"
echo "Screenshots of the windows under test: build/asan/screenshots/"
