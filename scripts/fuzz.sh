#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time
# (seconds, default 60): the decoder's (dechiffrement_fuzz), then the stream
# kernel's forms against each other and the per-byte methods (formes_fuzz).
# Any crash, sanitizer report or mismatch fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
secondes="${1:-60}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# Each target with its longest input: the differential one runs every form and
# the per-byte methods on each input, so its plain texts stay shorter (they
# still cross many of the generator's 256-output batches); it extends 1 input
# in 4096 past the streams' 64 KiB batches itself, and compares the emulated
# AVX-512 rows on 1 in 64. Its rate is the figure to watch
# (stat::average_exec_per_sec, a single worker): at least 1,000 inputs a
# second. The build leaves the grid checks out of the coverage
# (fuzz/CouvertureIgnoree.txt) and the kernel forms' loops out of the
# comparison tracing (fuzz/CMakeLists.txt), whose callbacks took more than
# half of its time and told libFuzzer nothing it could use.
# Each target runs in the background, its output in a file, so that a HUP,
# INT or TERM sent to this script acts at once (bash runs a trap only once its
# foreground command has ended) and ends the target it started; its work
# folder (corpus and output) goes away on every exit path.
travail=
fuzzeur=
Terminer() {
  if [ -n "$fuzzeur" ]; then
    kill "$fuzzeur" 2>/dev/null || true
    wait "$fuzzeur" 2>/dev/null || true
  fi
  rm -rf "${travail:-}"
}
trap Terminer EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
for cible in dechiffrement_fuzz:4096 formes_fuzz:1024; do
  longueur="${cible#*:}"
  cible="${cible%:*}"
  travail="$(mktemp -d)"
  mkdir "$travail/corpus"
  echo "fuzz: ${cible}"
  build/fuzz/fuzz/"$cible" -max_total_time="$secondes" -max_len="$longueur" \
    -print_final_stats=1 "$travail/corpus" >"$travail/sortie" 2>&1 &
  fuzzeur=$!
  statut=0
  wait "$fuzzeur" || statut=$?
  fuzzeur=
  grep -E '^(#|INFO: (Seed|Loaded)|stat::(number_of_executed_units|average_exec_per_sec)|==)|ERROR|SUMMARY|form:' \
    "$travail/sortie" | tail -n 8 || true
  if [ "$statut" -ne 0 ]; then
    echo "fuzz: ${cible}: failed (status ${statut})" >&2
    exit 1
  fi
  rm -rf "$travail"
  echo "fuzz: ${cible}: no crash in ${secondes} s"
done
