#!/bin/sh
# What the Windows zip holds for a Windows host: the three programs, and
# ZRVTURN.BAT, README.TXT, the manual pages as text, LICENSE.TXT and
# NOTICES.TXT, every text with CR LF line ends only; README.TXT names
# zrvtool.exe, a batch file
# for the host's turn, every error number and every field.
# Usage: tests/windows_zip_test.sh WINDOWS-ZIP
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
package=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "windows zip test: $*" >&2; exit 1; }

(cd "$work" && cmake -E tar xf "$package")
top=$(find "$work" -mindepth 1 -maxdepth 1 -type d)
[ -n "$top" ] || fail "the zip has no folder"
for file in zorvik.exe zrvsetup.exe zrvtool.exe ZRVTURN.BAT README.TXT ZORVIK.TXT ZRVSETUP.TXT ZRVTOOL.TXT LICENSE.TXT NOTICES.TXT; do
  [ -s "$top/$file" ] || fail "the zip lacks $file"
done
for text in "$top"/*.TXT "$top"/ZRVTURN.BAT; do
  # Every line ends in CR LF: no LF without a CR before it.
  bare=$(tr -d '\r' <"$text" | wc -l)
  crlf=$(grep -c "$(printf '\r')\$" "$text" || true)
  [ "$bare" -eq "$crlf" ] || fail "$(basename "$text"): $((bare - crlf)) lines end in LF alone"
  ! LC_ALL=C grep -q '[^[:print:][:space:]]' "$text" || fail "$(basename "$text"): bytes other than plain text"
done
readme=$top/README.TXT
for word in 'zrvtool.exe' 'ZRVSETUP.EXE C:\GAMES\ONE' 'ZRVTURN.BAT "C:\GAMES\ONE"' '@ECHO OFF' 'ZORVIK.EXE C:\GAMES\ONE' 'LICENSE.TXT' 'MIT'; do
  grep -qF "$word" "$readme" || fail "README.TXT does not say $word"
done
# Every failure number that a turn can end with, and every field.
for number in $(sed -n 's/^inline constexpr int k[A-Za-z]* = \([0-9]*\);$/\1/p' "$here/src/platform/failure_numbers.h"); do
  grep -q "^ *$number  " "$readme" || fail "README.TXT's error table lacks $number"
done
for field in $(sed -n 's/^ *{"\([a-zA-Z]*\)", "[^"]*", &AddonConfig::.*/\1/p' "$here/src/state/config_fields.cc"); do
  grep -q "^  $field " "$readme" || fail "README.TXT's fields lack $field"
done
grep -q 'zrvtool - look into a Zorvik game' "$top/ZRVTOOL.TXT" || fail "ZRVTOOL.TXT is not the manual page"
grep -q 'Permission is hereby granted' "$top/LICENSE.TXT" || fail "LICENSE.TXT is not the MIT licence"
grep -q 'CLI11' "$top/NOTICES.TXT" && grep -q 'Neither the name of the University' "$top/NOTICES.TXT" ||
  fail "NOTICES.TXT lacks CLI11's licence"
grep -q 'Niels Lohmann' "$top/NOTICES.TXT" || fail "NOTICES.TXT lacks nlohmann-json's licence"
echo "windows zip test passed: $(basename "$package")"
