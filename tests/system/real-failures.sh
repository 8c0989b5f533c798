#!/bin/sh
# The program itself against the real operating system failing under it: a
# disk that fills mid-turn, a read-only file system, a file-size limit, a FIFO
# and a directory in place of host files. Each case prints one line: what it
# did and what happened. A turn that fails must end with status 0, the error
# number, and every file of the game and of the current directory as it was.
#
#   tests/system/real-failures.sh BUILD-DIRECTORY
#
# The mounting cases need root and a mount namespace of their own (unshare),
# so that nothing they mount is seen outside; without them they say so and
# are skipped. Exit status 1 when a case went wrong.
set -eu

if [ "${1:-}" = "--in-namespace" ]; then
  shift
  in_namespace=1
else
  in_namespace=0
fi
build=$(cd "${1:?usage: $0 BUILD-DIRECTORY}" && pwd)
zorvik="$build/zorvik"
zrvtool="$build/tools/zrvtool"
zrvsetup="$build/tools/zrvsetup"
here=$(cd "$(dirname "$0")" && pwd)
script="$here/$(basename "$0")"

work=${ZORVIK_SYSTEM_WORK:-}
if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/zorvik-system-XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
failed=0

say() { echo "real-failures: $*"; }
bad() { say "FAILED: $*"; failed=1; }

# Whether two directories hold the same names and, for regular files, the
# same bytes; anything else (a FIFO, a directory) by its name alone.
same_tree() {
  [ "$(ls -A "$1")" = "$(ls -A "$2")" ] || return 1
  for name in $(ls -A "$1"); do
    if [ -f "$1/$name" ] && [ ! -p "$1/$name" ]; then cmp -s "$1/$name" "$2/$name" || return 1; fi
  done
  return 0
}

# A fresh sample game in $1/game and an empty current directory $1/cwd, with
# a copy of both in $1/before.
fresh_game() {
  rm -rf "$1/game" "$1/cwd" "$1/before"
  mkdir -p "$1/cwd" "$1/before"
  "$zrvtool" sample "$1/game" >/dev/null
  "$zrvsetup" --set birdmenCloakFreighters=1 --set randomJumpHull=15 "$1/game" >/dev/null
}
keep_before() {
  rm -rf "$1/before"
  mkdir -p "$1/before"
  cp -a "$1/game" "$1/cwd" "$1/before/"
}

# Runs one turn in $1 as "$2" says (a shell command prefix, may be empty);
# leaves status, console and stderr in $1/status, $1/out, $1/err.
run_turn() {
  (cd "$1/cwd" && timeout 20 sh -c "$2 exec \"\$0\" \"\$1\"" "$zorvik" "$1/game" >"$1/out" 2>"$1/err") && status=0 || status=$?
  echo "$status" >"$1/status"
}

# Checks that the turn in $1 ended through the trap with number $2 and that
# everything is as before; $3 names the case. Extra words on stderr in $4.
expect_undone() {
  status=$(cat "$1/status")
  shown=$(tr -d '\r' <"$1/out" | tr '\n' ' ')
  if [ "$status" -ne 0 ]; then
    bad "$3: exit status $status ($( [ "$status" -eq 124 ] && echo 'it hung' || echo "$shown"))"
  elif ! grep -q "Error nr.  $2 " "$1/out"; then
    bad "$3: no failure $2 on the console: $shown $(cat "$1/err")"
  elif [ -n "${4:-}" ] && ! grep -qi "$4" "$1/err"; then
    bad "$3: standard error does not say \"$4\": $(cat "$1/err")"
  elif [ -e "$1/game/ZORVIK.JNL" ]; then
    bad "$3: failure $2, but the journal stayed: $(cat "$1/err")"
  elif ! same_tree "$1/before/game" "$1/game" || ! same_tree "$1/before/cwd" "$1/cwd"; then
    bad "$3: failure $2, but the files are not as before"
  else
    say "$3: failure $2, status 0, every file as before ($(sed -n 's/^zorvik: //p' "$1/err" | head -n 1))"
  fi
}

# --- cases with mounts, run inside a private mount namespace ------------------

disk_fills() {
  dir="$work/full"
  filled=0
  # Room for the game and a little more: the turn's journal and outbox then
  # fill the disk at one point or another of the turn.
  for spare in 8 24 48 96 160; do
    fresh_game "$work/full-make"
    size=$(du -sk "$work/full-make/game" | cut -f1)
    rm -rf "$dir"
    mkdir -p "$dir/game" "$dir/cwd"
    mount -t tmpfs -o size=$((size + spare))k tmpfs "$dir/game"
    cp -a "$work/full-make/game/." "$dir/game/"
    keep_before "$dir"
    run_turn "$dir" ""
    if grep -q "Error nr.  61 " "$dir/out"; then
      filled=$((filled + 1))
      expect_undone "$dir" 61 "disk full on a tmpfs of $((size + spare)) KiB (game $size KiB)" "No space left"
    elif grep -q "Error nr." "$dir/out"; then
      bad "disk full on a tmpfs of $((size + spare)) KiB: $(tr -d '\r' <"$dir/out" | tr '\n' ' ') $(cat "$dir/err")"
    else
      say "disk full on a tmpfs of $((size + spare)) KiB: room enough, the turn completed"
    fi
    umount "$dir/game"
  done
  [ "$filled" -gt 0 ] || bad "disk full: no size of tmpfs made the disk fill mid-turn"
}

read_only() {
  dir="$work/readonly"
  fresh_game "$dir"
  mount --bind "$dir/game" "$dir/game"
  mount -o remount,bind,ro "$dir/game"
  keep_before "$dir"
  run_turn "$dir" ""
  expect_undone "$dir" 75 "read-only bind mount of the game directory" "read-only file system"
  umount "$dir/game"
}

if [ "$in_namespace" -eq 1 ]; then
  # Mounts made here must not be seen outside, whatever the system's default.
  mount --make-rprivate / 2>/dev/null || true
  case "$2" in
    disk) disk_fills ;;
    readonly) read_only ;;
  esac
  exit "$failed"
fi

if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  for case in disk readonly; do
    ZORVIK_SYSTEM_WORK="$work" unshare -m "$script" --in-namespace "$build" "$case" || failed=1
  done
else
  say "SKIPPED: tmpfs full and read-only bind mount (mounting needs root and a mount namespace: unshare -m)"
fi

# --- cases without mounts -------------------------------------------------

dir="$work/limit"
fresh_game "$dir"
keep_before "$dir"
size=$(wc -c <"$dir/game/SHIP.HST")
# 100 blocks of 512 bytes, below SHIP.HST: the journal outgrows the limit
# when it keeps that file's original bytes.
run_turn "$dir" "ulimit -f 100;"
expect_undone "$dir" 61 "ulimit -f 100 (51200 bytes, SHIP.HST has $size)" "File too large"

dir="$work/fifo"
fresh_game "$dir"
rm "$dir/game/PDATA.HST"
mkfifo "$dir/game/PDATA.HST"
keep_before "$dir"
run_turn "$dir" ""
expect_undone "$dir" 75 "FIFO in place of PDATA.HST" "not a regular file"

dir="$work/directory"
fresh_game "$dir"
rm "$dir/game/SHIP.HST"
mkdir "$dir/game/SHIP.HST"
keep_before "$dir"
run_turn "$dir" ""
expect_undone "$dir" 75 "directory in place of SHIP.HST" "is a directory"

exit "$failed"
