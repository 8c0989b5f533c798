#!/bin/sh
# Fails when groff warns about any of the manual pages given, or when a
# page, as man shows it, splits an entry's synopsis: a tag whose brackets do
# not close on its line, or an argument pushed down into the text below it.
set -eu
status=0
for page in "$@"; do
  warnings=$(groff -man -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page:"
    echo "$warnings"
    status=1
  fi
  # Overstruck output: an italic letter is "_", backspace, the letter.
  split=$(groff -man -Tutf8 -P-c -rLL=80n "$page" 2>/dev/null | awk '
    { raw = $0; plain = $0; gsub(/.\010/, "", plain) }
    NR > 1 && tag != "" && plain ~ /^              [^ ]/ {
      opened = gsub(/\[/, "[", tag); closed = gsub(/\]/, "]", tag)
      if (opened != closed) print "brackets of the tag open on one line and close on the next: " tag
      else if (raw ~ /^              _\010/) print "an argument of the tag falls into its text: " tag " / " plain
    }
    { tag = (plain ~ /^       [^ ]/) ? plain : "" }')
  if [ -n "$split" ]; then
    echo "$page:"
    echo "$split"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "$# manual pages without warnings, every synopsis whole"
exit "$status"
