#!/usr/bin/env bash
# Builds the Debian package build/package/rzq_<version>_amd64.deb: the three
# programs built in release with Debian's hardening flags (dpkg-buildflags),
# installed under /usr with their menu entries, icons, metainfo, manual pages
# and completion, and packed by CPack.
set -euo pipefail
cd "$(dirname "$0")/.."

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
cmake --preset paquet --fresh
cmake --build --preset paquet
rm -rf build/package
cpack --preset paquet
rm -rf build/package/_CPack_Packages
ls build/package/rzq_*_amd64.deb
