#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the release
# build, the fuzzers for a bounded time, the sanitizer build, then the
# Debian package and its install in a fresh root. One line per phase; the
# tools' output is in build/journaux/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/etapes.sh

# The test of a file that its user may not read, as an unprivileged user when
# this runs as root (root reads any file, so there it would be skipped): the
# test program is copied where that user can run it, and must pass, not skip.
# A subshell, so that its folder goes away on every exit path.
sans_privileges() (
  dossier=
  trap 'rm -rf "${dossier:-}"' EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
  dossier="$(mktemp -d /tmp/rzq-sans-privileges.XXXXXX)"  # /tmp: TMPDIR may be private
  chmod 755 "$dossier"
  cp build/default/tests/executions/filetester_run_test "$dossier/"
  sortie="$(cd "$dossier" && setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME="$dossier" TMPDIR=/tmp ./filetester_run_test \
    --gtest_filter=FileTesterRun.FileWithoutTheRightToReadIt)" || true
  echo "$sortie"
  grep -q '^\[  PASSED  \] 1 test' <<<"$sortie" && ! grep -q '\[  SKIPPED \]' <<<"$sortie"
)

# CTest's closing line of a test phase, under its phase's line.
bilan() { grep -E '^[0-9]+% tests passed' "$journaux/$1.log" || true; }

etape paquets "Paquets Debian" bash scripts/install-deps.sh test
etape construction "Construction (release)" \
  bash -c 'cmake --preset default && cmake --build --preset default'
etape tests "Tests (release)" ctest --preset default
bilan tests
if [ "$(id -u)" -eq 0 ]; then
  etape sans-privileges "Test sans privilèges (fichier illisible)" sans_privileges
fi
etape fuzz "Fuzz du déchiffrement et des formes du noyau (60 s chacun)" bash scripts/fuzz.sh 60
etape construction-asan "Construction (asan)" \
  bash -c 'cmake --preset asan && cmake --build --preset asan'
etape tests-asan "Tests (asan)" ctest --preset asan
bilan tests-asan
etape paquet "Paquet Debian" bash scripts/package.sh
etape test-paquet "Test du paquet (debootstrap, installation, purge)" bash scripts/test-package.sh
