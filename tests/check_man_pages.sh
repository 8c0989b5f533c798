#!/bin/sh
# Fails when groff warns about any of the manual pages given.
set -eu
status=0
for page in "$@"; do
  warnings=$(groff -man -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page:"
    echo "$warnings"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "$# manual pages without warnings"
exit "$status"
