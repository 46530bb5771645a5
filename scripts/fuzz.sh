#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time
# (seconds, default 60). Any crash or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
secondes="${1:-60}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
build/fuzz/fuzz/dechiffrement_fuzz -max_total_time="$secondes" -max_len=4096 \
  -print_final_stats=1 "$corpus" 2>&1 | grep -E '^(#|INFO: (Seed|Loaded)|stat::number_of_executed_units|==)|ERROR|SUMMARY' | tail -n 8
echo "fuzz: no crash in ${secondes} s"
