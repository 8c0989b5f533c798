#!/bin/sh
# Fails unless zorvik(1) lists every failure number that the program can show,
# each with its cause and what to do: two sentences at least.
# Usage: check_error_remedies.sh failure_numbers.h zorvik.1
set -eu
numbers=$(sed -n 's/^inline constexpr int k[A-Za-z]* = \([0-9]*\);$/\1/p' "$1")
[ -n "$numbers" ] || { echo "$1: no failure numbers found"; exit 1; }
status=0
for number in $numbers; do
  # The entry: from ".B n" in ERRORS to the next macro that starts another.
  sentences=$(awk -v number="$number" '
    /^\.SH/ { inErrors = ($0 ~ /^\.SH ERRORS/) ; inEntry = 0 }
    inErrors && /^\.TP/ { inEntry = 0 }
    inEntry && !/^\./ && /\.$/ { count++ }
    inEntry && /^\./ && /\.$/ && !/^\.B(R|I)? [0-9]+$/ { count++ }
    inErrors && $0 == ".B " number { inEntry = 1; found = 1 }
    END { print found ? count + 0 : -1 }' "$2")
  if [ "$sentences" -lt 0 ]; then
    echo "$2: no entry for failure $number under ERRORS"
    status=1
  elif [ "$sentences" -lt 2 ]; then
    echo "$2: failure $number has no remedy (one sentence)"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "every failure number has its cause and remedy"
exit "$status"
