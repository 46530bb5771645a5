#!/usr/bin/env bash
# Installs what is missing, builds the programs only (no tests, no
# benchmarks), then opens RZQTester when a display is available, and otherwise
# runs `rzq selftest` with its defaults. One line per phase; the tools' output
# is in build/journaux/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/etapes.sh

etape paquets "Paquets Debian" bash scripts/install-deps.sh main
etape construction "Construction des programmes" \
  bash -c 'cmake --preset programmes && cmake --build --preset programmes'

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/default/selftest/RZQTester "$@"
else
  exec build/default/cli/rzq selftest "$@"
fi
