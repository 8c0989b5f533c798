#!/bin/sh
# Builds and runs every test: a normal build with its unit tests and the
# program against real failures of the operating system, one under the
# address and undefined-behaviour sanitizers (which stop at their first
# finding), and each fuzz target for a minute.
set -eu
cd "$(dirname "$0")"
cmake --workflow --preset test
tests/system/real-failures.sh build/default
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
  cmake --workflow --preset test-sanitize

# The fuzzers need clang and its libFuzzer runtime; where they cannot be had,
# a line says so and the tests above stand alone.
if scripts/ensure-packages clang libclang-rt-14-dev; then
  fuzz/run-fuzzers 60 || {
    status=$?
    [ "$status" -eq 3 ] || exit "$status"
  }
else
  echo "check.sh: no clang with libFuzzer here; the fuzz targets were not run"
fi
