#!/usr/bin/env bash
# Builds the test programs labelled `tsan` with ThreadSanitizer (tsan preset) and runs them.
# Races inside Qt and other libraries built without it are suppressed by scripts/tsan.supp;
# every report of the project's own code fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "${PANTEGRA_JOBS:-$(nproc)}"
# ThreadSanitizer needs the memory layout it knows; a kernel with more address randomisation
# than it expects makes it stop at start, so the tests run without it.
norandom=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
    norandom=(setarch "$(uname -m)" -R)
fi
"${norandom[@]}" ctest --preset tsan -j "${PANTEGRA_JOBS:-$(nproc)}" "$@"
