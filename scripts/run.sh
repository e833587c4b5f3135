#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pantegra against the build tree's
# plug-in registrations.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

export PANTEGRA_HKLM="${PANTEGRA_HKLM:-$PWD/build/default/etc/pantegra/HKLM.reg}"
exec build/default/bin/pantegra "$@"
