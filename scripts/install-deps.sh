#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running need.
# Does nothing when all of them are already there.
set -euo pipefail

paquets=(
  g++ cmake ninja-build pkgconf
  libgtest-dev libgmock-dev libbenchmark-dev libfmt-dev
  qt6-base-dev fonts-dejavu-core
  clang libclang-rt-14-dev clang-format
)

manquants=()
for p in "${paquets[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || manquants+=("$p")
done

if ((${#manquants[@]})); then
  echo "Installation de : ${manquants[*]}"
  sudo_=""
  [ "$(id -u)" -eq 0 ] || sudo_="sudo"
  $sudo_ apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y -qq --no-install-recommends "${manquants[@]}"
fi
