#!/bin/sh
# Builds and runs every test: a normal build with its unit tests and the
# program against real failures of the operating system, one under the
# address and undefined-behaviour sanitizers, which stop at their first
# finding, the README's sample, the Debian package as the README builds it,
# linted, the Windows build, cross-built with mingw-w64 and run under Wine,
# with whole turns of the Windows zip's zorvik.exe compared to the Linux
# build's, and each fuzz target for a minute.
#
# What a run writes stays in this tree's build/ or in a temporary folder of
# its own, removed at the end, so that runs from two clones at once cannot
# meet.
#
# Builds and test runs use as many jobs as this process may use processors
# (nproc: taskset's pinning counts), unless CMAKE_BUILD_PARALLEL_LEVEL or
# CTEST_PARALLEL_LEVEL already say how many.
set -eu
cd "$(dirname "$0")"
processors=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$processors}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$processors}"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zorvik-check-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

# The browser and HTML checker of the players' guide's test; without them
# that test says it was skipped.
scripts/ensure-packages chromium tidy || echo "check: chromium or tidy cannot be installed; the guide's page test is skipped"
# A file system that ignores case, for the test that mounts one (as root).
scripts/ensure-packages ntfs-3g || echo "check: ntfs-3g cannot be installed; the test on a file system that ignores case is skipped"
cmake --workflow --preset test
tests/system/real-failures.sh build/ci
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
  cmake --workflow --preset test-sanitize

# The README's first command, whose zorvik is static.
cmake --workflow --preset sample

# The Debian package as the README builds it.
cmake --workflow --preset package
sh tests/package_test.sh "$(command -v cpack)" "$PWD/build/package"

if scripts/ensure-packages g++-mingw-w64-x86-64-posix wine64 googletest; then
  cmake --workflow --preset test-windows
  cmake --workflow --preset package-windows
  tests/turns_under_wine.sh build/ci build/package-windows/zorvik-windows-x64.zip
  tests/windows_zip_test.sh build/package-windows/zorvik-windows-x64.zip
else
  echo "check: WINDOWS BUILD AND TESTS SKIPPED: mingw-w64 or Wine cannot be installed on this machine"
fi

# The fuzzers need clang and its libFuzzer runtime; where they cannot be had,
# a line says so and the tests above stand alone. Where they are there, a
# fuzz build that fails fails the check like any other.
if scripts/ensure-packages clang libclang-rt-14-dev; then
  fuzz/run-fuzzers 60
else
  echo "check.sh: no clang with libFuzzer here; the fuzz targets were not run"
fi
