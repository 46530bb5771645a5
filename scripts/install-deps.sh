#!/usr/bin/env bash
# Installs the Debian 12 packages that a job needs, and does nothing when all
# of them are already there.
#   main: what building and running RZQTester, RZQFileTester and rzq needs;
#   test: that, plus the tests, the benchmarks, the fuzzer, the formatter, and
#         what makes and checks the Debian package (scripts/package.sh,
#         scripts/test-package.sh).
set -euo pipefail

mode="${1:-main}"

principal=(
  g++ cmake ninja-build pkgconf
  qt6-base-dev qt6-svg-dev qt6-translations-l10n
  libfmt-dev libxxhash-dev libhwy-dev libboost-math-dev libsodium-dev
  fonts-dejavu-core fonts-dejavu-extra
)
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev libbenchmark-tools python3-scipy ent parallel
  clang libclang-rt-14-dev clang-format
  xvfb xauth bash-completion man-db gdb
  dpkg-dev file lintian desktop-file-utils appstream debootstrap dex x11-utils
)

case "$mode" in
  main) paquets=("${principal[@]}") ;;
  test) paquets=("${principal[@]}" "${tests[@]}") ;;
  *)
    echo "Usage : $0 [main|test]" >&2
    exit 2
    ;;
esac

manquants=()
for p in "${paquets[@]}"; do
  etat="$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)"
  [[ "$etat" == *"ok installed" ]] || manquants+=("$p")
done
((${#manquants[@]})) || exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo_=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_=(sudo)
else
  echo "Il manque des paquets Debian et ni root ni sudo ne sont disponibles : installez-les en root avec « apt-get install ${manquants[*]} », puis relancez ce script." >&2
  exit 1
fi

echo "Installation de : ${manquants[*]}"
"${sudo_[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_[@]}" apt-get install -y -qq --no-install-recommends "${manquants[@]}"
