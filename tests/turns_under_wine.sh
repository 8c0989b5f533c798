#!/bin/sh
# Whole turns of zorvik.exe, as the Windows package ships it, under Wine on
# the bundled sample game, addressed as a Windows host addresses it: a Z:\
# path in lower case with blanks in it, a path that ends in a backslash, and
# no tail at all. Each turn must show the Linux build's console text with
# CR LF line ends and leave the files that the Linux build's turn leaves on
# the same game, byte for byte (the date of the log entry and the random
# positions aside). Then the packaged zrvsetup.exe sets up a new game, and
# the packaged zrvtool.exe looks into it.
# Usage: tests/turns_under_wine.sh LINUX-BUILD WINDOWS-ZIP
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
linux=$(cd "$1" && pwd)
package=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/package"
(cd "$work/package" && cmake -E tar xf "$package")
program=$(find "$work/package" -name zorvik.exe)
setup=$(find "$work/package" -name zrvsetup.exe)
tool=$(find "$work/package" -name zrvtool.exe)

# The sample game as the README's first command sets it up.
"$linux/tools/zrvtool" sample "$work/sample" >/dev/null
"$linux/tools/zrvsetup" "$work/sample" >/dev/null
"$linux/tools/zrvsetup" --set birdmenCloakFreighters=1 --set randomJumpHull=15 "$work/sample" >/dev/null
cp -r "$work/sample" "$work/linux"
(cd "$work" && "$linux/zorvik" "$work/linux" >"$work/linux.out")
sed 's/$/\r/' "$work/linux.out" >"$work/expected.out"

# The DOS form of a Linux path: Wine's drive Z: is the root.
dos() { printf 'z:%s' "$1" | tr '/' '\\'; }
lower() { printf '%s' "$1" | tr 'A-Z' 'a-z'; }

failed=0
turn() {
  label=$1 directory=$2 workdir=$3
  shift 3
  rm -rf "$directory"
  mkdir -p "$(dirname "$directory")"
  cp -r "$work/sample" "$directory"
  (cd "$workdir" && "$here/scripts/wine-run" "$program" "$@" >"$work/windows.out")
  if ! cmp -s "$work/expected.out" "$work/windows.out"; then
    echo "turns under Wine: $label: the console shows something else:" >&2
    od -c "$work/windows.out" | head -20 >&2
    failed=1
  elif ! "$linux/tests/compare_turns" "$work/linux" "$directory" >"$work/compared"; then
    echo "turns under Wine: $label: the files differ from the Linux turn's" >&2
    failed=1
  else
    echo "turns under Wine: $label: $(cat "$work/compared")"
  fi
}

spaced="$work/My Games/Sample One"
turn "a Z: path in lower case with blanks" "$spaced" "$work" "$(lower "$(dos "$spaced")")"
turn "a path that ends in a backslash" "$work/game2" "$work" "$(dos "$work/game2")\\"
turn "no tail" "$work/game3" "$work/game3"

# ZRVTURN.BAT, as a line of the host's AUXHOST1.INI hands it to cmd: the game
# and the root directory, started in a third directory. The game has no
# HULLSPEC.DAT of its own; the root directory has it. The game must be left
# as the Linux turn run from the root directory leaves it, and nothing may
# be made where the batch file was started.
batch=$(find "$work/package" -iname zrvturn.bat)
mkdir -p "$work/batch/root" "$work/batch/elsewhere"
cp -r "$work/sample" "$work/batch/pristine"
mv "$work/batch/pristine/HULLSPEC.DAT" "$work/batch/root/HULLSPEC.DAT"
cp -r "$work/batch/pristine" "$work/batch/expected"
(cd "$work/batch/root" && "$linux/zorvik" "$work/batch/expected" >/dev/null)
cp -r "$work/batch/pristine" "$work/batch/game"
(cd "$work/batch/elsewhere" &&
  "$here/scripts/wine-run" cmd /c "$(dos "$batch")" "$(dos "$work/batch/game")" "$(dos "$work/batch/root")" \
    >"$work/batch.out" 2>&1) || true
if [ -z "$batch" ]; then
  echo "turns under Wine: the package holds no ZRVTURN.BAT" >&2
  failed=1
elif grep -q "NO HULLSPEC" "$work/batch.out" || ! grep -q "Parity check: ok." "$work/batch.out"; then
  echo "turns under Wine: ZRVTURN.BAT: the turn showed:" >&2
  cat "$work/batch.out" >&2
  failed=1
elif [ -n "$(ls -A "$work/batch/elsewhere")" ]; then
  echo "turns under Wine: ZRVTURN.BAT made files where it was started: $(ls -A "$work/batch/elsewhere")" >&2
  failed=1
elif ! "$linux/tests/compare_turns" "$work/batch/expected" "$work/batch/game" >"$work/compared"; then
  echo "turns under Wine: ZRVTURN.BAT: the files differ from the Linux turn's" >&2
  failed=1
else
  echo "turns under Wine: ZRVTURN.BAT from AUXHOST1.INI, HULLSPEC.DAT in the root only: $(cat "$work/compared")"
fi

# The packaged zrvsetup.exe sets up a game of its own, by a quoted path.
mkdir "$work/New Game"
"$here/scripts/wine-run" "$setup" "$(dos "$work/New Game")" >/dev/null
head -c 6000 /dev/zero >"$work/zeros"
if cmp -s "$work/zeros" "$work/New Game/ZORVIK.DAT"; then
  echo "turns under Wine: zrvsetup.exe: ZORVIK.DAT of 6000 zero bytes"
else
  echo "turns under Wine: zrvsetup.exe did not make ZORVIK.DAT of 6000 zero bytes" >&2
  failed=1
fi
if "$here/scripts/wine-run" "$tool" config "$(dos "$work/New Game")" | grep -q "stadiumCostSupplies"; then
  echo "turns under Wine: zrvtool.exe: shows the configuration zrvsetup.exe wrote"
else
  echo "turns under Wine: zrvtool.exe did not show the configuration" >&2
  failed=1
fi
exit $failed
