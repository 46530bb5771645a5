#!/usr/bin/env bash
# Installs what is missing, builds RZQTester and rzq only (no tests, no
# benchmarks), then opens RZQTester when a display is available, and otherwise
# runs `rzq selftest` with its defaults.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh main
cmake --preset programmes >/dev/null
cmake --build --preset programmes

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/default/selftest/RZQTester "$@"
else
  exec build/default/cli/rzq selftest "$@"
fi
