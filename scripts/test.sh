#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a normal build, a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh test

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

echo "== layers =="
scripts/check-layers.sh

echo "== normal build =="
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
with_display ctest --test-dir build --output-on-failure -j"$jobs"

echo "== package =="
scripts/package.sh
scripts/check-package.sh

echo "== sanitizer build =="
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELMUR_SANITIZE=ON -DVELMUR_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
# The leak checker's thread crashed at exit ("Tracer caught signal 11") in one GL test out of
# four runs, reading the dynamic thread-local blocks of the GL driver's threads: it leaves those
# alone (intercept_tls_get_addr=0), which can only add leak reports, never hide ours.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Should the tool still crash that way, that is the tool failing, not a finding: those tests run
# once more. Any other failure, or the same crash twice, fails the run.
if ! with_display ctest --test-dir build-asan --output-on-failure -j"$jobs"; then
    log=build-asan/Testing/Temporary/LastTest.log
    failed=$(grep -c "Test Failed" "$log" || true)
    crashed=$(grep -c "^Tracer caught signal" "$log" || true)
    if [ "$crashed" -eq 0 ] || [ "$crashed" -lt "$failed" ]; then
        exit 1
    fi
    echo "-- the leak checker crashed in $crashed test(s): running them once more"
    with_display ctest --test-dir build-asan --output-on-failure --rerun-failed
fi
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

echo "== fuzz targets =="
# Each target runs FUZZ_RUNS inputs (default 100000), or FUZZ_SECONDS seconds when that is set.
# A finding fails the run after every target had its turn: its whole report is printed, with the
# reproducer's path and its bytes in base64.
failed=()
if ls fuzz/*.cpp >/dev/null 2>&1; then
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMUR_FUZZ=ON >/dev/null
    cmake --build build-fuzz -j"$jobs"
    if [ -n "${FUZZ_SECONDS:-}" ]; then
        limit=(-max_total_time="$FUZZ_SECONDS")
    else
        limit=(-runs="${FUZZ_RUNS:-100000}")
    fi
    for source in fuzz/*.cpp; do
        name=$(basename "$source" .cpp)
        corpus=$(mktemp -d)
        findings="$root/build-fuzz/findings/$name"
        log="$root/build-fuzz/fuzz_$name.log"
        rm -rf "$findings" && mkdir -p "$findings"
        [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
        echo "-- fuzz_$name ${limit[*]}"
        status=0
        (cd "$corpus" && ASAN_OPTIONS=detect_leaks=1 \
            LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0 \
            "$root/build-fuzz/fuzz_$name" "${limit[@]}" -artifact_prefix="$findings/" \
            -rss_limit_mb=2048 -timeout=10 .) >"$log" 2>&1 || status=$?
        rm -rf "$corpus"
        if [ "$status" -eq 0 ]; then
            grep -E "^Done [0-9]+ runs" "$log" || tail -n 1 "$log"
            continue
        fi
        echo "fuzz_$name FAILED with exit code $status; its report:"
        cat "$log"
        for finding in "$findings"/*; do
            [ -e "$finding" ] || continue
            echo "fuzz_$name reproducer saved to $finding"
            echo "fuzz_$name reproducer (base64): $(base64 -w0 "$finding")"
        done
        failed+=("fuzz_$name")
    done
fi
if [ ${#failed[@]} -ne 0 ]; then
    echo "== fuzzing found faults in: ${failed[*]} =="
    exit 1
fi
echo "== all tests passed =="
