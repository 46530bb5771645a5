#!/usr/bin/env bash
# Builds the Debian package build/package/rzq_<version>_amd64.deb: the three
# programs built in release with Debian's hardening flags (dpkg-buildflags),
# installed under /usr with their menu entries, icons, metainfo, manual pages
# and completion, and packed by CPack.
#
# The build is reproducible: the same commit gives the same bytes whatever the
# folder it is built in and the hour. Every time that enters the package (the
# files' times in its archives, the times Qt's resource compiler records) is
# SOURCE_DATE_EPOCH, the last commit's time unless it is set already (the
# changelog's date outside a git checkout), and the source and build folders
# are mapped out of the binaries (-ffile-prefix-map), so that their build IDs
# are equal too.
set -euo pipefail
cd "$(dirname "$0")/.."
sources="$PWD"
construction="$sources/build/paquet"  # the paquet preset's binaryDir

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git log -1 --format=%ct 2>/dev/null || true)"
fi
if [ -z "$SOURCE_DATE_EPOCH" ]; then
  SOURCE_DATE_EPOCH="$(date -d "$(sed -n 's/^ -- .*  //p' data/debian/changelog.in)" +%s)"
fi
export SOURCE_DATE_EPOCH

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# The build folder lies inside the source folder: its map comes last, so that
# it wins for the build's own files (GCC takes the last map that matches).
carte="-ffile-prefix-map=$sources=. -ffile-prefix-map=$construction=./build/paquet"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS) $carte"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
cmake --preset paquet --fresh
cmake --build --preset paquet
rm -rf build/package
cpack --preset paquet
rm -rf build/package/_CPack_Packages
ls build/package/rzq_*_amd64.deb
