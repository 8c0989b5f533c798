#!/bin/sh
# Builds and runs every test twice: a normal build, then one under the address
# and undefined-behaviour sanitizers, which stop at their first finding.
set -eu
cd "$(dirname "$0")"
cmake --workflow --preset test
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
  cmake --workflow --preset test-sanitize
