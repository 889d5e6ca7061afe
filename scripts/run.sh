#!/usr/bin/env bash
# Installs what the editor needs, builds it alone (no tests, no benchmarks), and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake -S . -B build-editor -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMUR_TESTS=OFF \
    -DVELMUR_BENCH=OFF >/dev/null
cmake --build build-editor -j"${JOBS:-2}" --target velmur-addshape
exec build-editor/velmur-addshape "$@"
