#!/usr/bin/env bash
# Installs the Node packages the tests use (pinned by their package-lock.json), only where
# node_modules is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

for dir in cctalk/tests/node; do
    if [ -f "$dir/package.json" ] && [ ! -d "$dir/node_modules" ]; then
        echo "Installing Node packages in $dir"
        (cd "$dir" && npm ci --no-audit --no-fund >/dev/null)
    fi
done
