#!/usr/bin/env bash
# Installs the pinned npm packages that are bundled into the program at build
# time (when the project has any). Quick when node_modules is up to date.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f package.json ] || exit 0
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
