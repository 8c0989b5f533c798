#!/bin/sh
# Builds and runs every test: a normal build with its unit tests and the
# program against real failures of the operating system, one under the
# address and undefined-behaviour sanitizers, which stop at their first
# finding, the Windows build, cross-built with mingw-w64 and run under Wine,
# with whole turns of the packaged zorvik.exe compared to the Linux build's,
# and each fuzz target for a minute.
set -eu
cd "$(dirname "$0")"
cmake --workflow --preset test
tests/system/real-failures.sh build/ci
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
  cmake --workflow --preset test-sanitize
if scripts/ensure-packages g++-mingw-w64-x86-64-posix wine64 googletest; then
  cmake --workflow --preset test-windows
  (cd build/windows && cpack -G ZIP >/dev/null)
  tests/turns_under_wine.sh build/ci build/windows/zorvik-windows-x64.zip
else
  echo "check: WINDOWS BUILD AND TESTS SKIPPED: mingw-w64 or Wine cannot be installed on this machine"
fi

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
