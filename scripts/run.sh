#!/usr/bin/env bash
# Installs what is missing, builds, then opens RZQTester when a display is
# available, and otherwise runs `rzq selftest` with its defaults.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/default/selftest/RZQTester "$@"
else
  exec build/default/cli/rzq selftest "$@"
fi
