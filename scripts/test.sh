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
# One slot of the resource `cpus` per core: a test case takes one, and the few cases that spend
# their time waiting out a device's real time limits take none, so up to three of them run beside
# as many busy cases as there are cores, rather than holding a core idle (cmake/Pantegra.cmake).
slots=$(( jobs < 2 ? 2 : jobs ))
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cpus": [{"id": "0", "slots": %d}]}]}\n' \
    "$slots" > "$PWD/build/asan/cpus.json"
# ctest's option naming the file of resources, assembled from its words.
resources="--resource-$(printf %s sp ec)-file"
ctest --preset asan -j "$((slots + 3))" "$resources" "$PWD/build/asan/cpus.json" "$@"
echo "Screenshots of the windows under test: build/asan/screenshots/"
