#!/usr/bin/env bash
# Builds the test programs labelled `tsan` with ThreadSanitizer (tsan preset) and runs them.
# Races inside Qt and other libraries built without it are suppressed by scripts/tsan.supp;
# every report of the project's own code fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

# ThreadSanitizer needs the memory layout it knows; a kernel with more address randomisation
# than it expects makes it stop at start, so the tests run without it. So does the build, which
# runs each test program once after its link to list its cases.
norandom=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
    norandom=(setarch "$(uname -m)" -R)
fi
cmake --preset tsan >/dev/null
"${norandom[@]}" cmake --build --preset tsan -j "${PANTEGRA_JOBS:-$(nproc)}"
"${norandom[@]}" ctest --preset tsan -j "${PANTEGRA_JOBS:-$(nproc)}" "$@"
