#!/bin/sh
# Builds and runs every test: a normal build, one under the address and
# undefined-behaviour sanitizers, which stop at their first finding, and the
# Windows build, cross-built with mingw-w64 and run under Wine, with whole
# turns of the packaged zorvik.exe compared to the Linux build's.
set -eu
cd "$(dirname "$0")"
cmake --workflow --preset test
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
  cmake --workflow --preset test-sanitize
if scripts/ensure-packages g++-mingw-w64-x86-64-posix wine64 googletest; then
  cmake --workflow --preset test-windows
  (cd build/windows && cpack -G ZIP >/dev/null)
  tests/turns_under_wine.sh build/ci build/windows/zorvik-windows-x64.zip
else
  echo "check: WINDOWS BUILD AND TESTS SKIPPED: mingw-w64 or Wine cannot be installed on this machine"
fi
