#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a normal build, a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh

# Tests that open a window need a display; give them a virtual one when there is none.
with_display() {
    if [ -z "${DISPLAY:-}" ]; then
        # A random first server number keeps concurrent runs from racing for the same display;
        # -noreset keeps the server accepting clients while the previous test program exits.
        xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24 -noreset" "$@"
    else
        "$@"
    fi
}

jobs=${JOBS:-2}

echo "== normal build =="
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
with_display ctest --test-dir build --output-on-failure -j"$jobs"

echo "== sanitizer build =="
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELMUR_SANITIZE=ON -DVELMUR_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    with_display ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== fuzz targets =="
if ls fuzz/*.cpp >/dev/null 2>&1; then
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMUR_FUZZ=ON >/dev/null
    cmake --build build-fuzz -j"$jobs"
    for source in fuzz/*.cpp; do
        name=$(basename "$source" .cpp)
        corpus=$(mktemp -d)
        [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
        echo "-- fuzz_$name for ${FUZZ_SECONDS:-30} s"
        (cd "$corpus" && ASAN_OPTIONS=detect_leaks=1 \
            LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0 \
            "$root/build-fuzz/fuzz_$name" -max_total_time="${FUZZ_SECONDS:-30}" \
            -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 . 2>&1 | tail -n 3)
        status=${PIPESTATUS[0]}
        rm -rf "$corpus"
        if [ "$status" -ne 0 ]; then
            echo "fuzz_$name failed"
            exit 1
        fi
    done
fi
echo "== all tests passed =="
