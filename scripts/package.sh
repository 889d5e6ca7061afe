#!/usr/bin/env bash
# Builds the Debian package build-pkg/velmur_<version>_<arch>.deb: a Release build installed
# under /usr, the libraries it needs found by dpkg-shlibdeps.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package
rm -f build-pkg/velmur_*.deb
cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DVELMUR_TESTS=OFF -DVELMUR_BENCH=OFF >/dev/null
cmake --build build-pkg -j"${JOBS:-2}"
(cd build-pkg && cpack -G DEB >/dev/null)
ls build-pkg/velmur_*.deb
