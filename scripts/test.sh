#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the release
# build, the decoder's fuzzer for a bounded time, then the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test
cmake --workflow --preset default
bash scripts/fuzz.sh 60
cmake --workflow --preset asan
