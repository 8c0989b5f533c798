#!/bin/sh
# Builds the Debian package of this build tree, lints it (any error or
# warning of lintian's fails), unpacks it with dpkg-deb into a temporary
# root, and runs the installed programs on a sample game there.
set -eu
cpack=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

(cd "$work" && "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
set -- "$work"/out/*.deb
[ -f "$1" ] || fail "cpack made no package"
deb=$1

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libgcc-s1; do
  case "$depends" in *"$library "*) ;; *) fail "Depends lacks $library: $depends" ;; esac
done
[ "$(dpkg-deb -f "$deb" Package)" = zorvik ] || fail "the package is not called zorvik"

command -v lintian >/dev/null 2>&1 || fail "lintian is not installed (apt-get install lintian)"
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
  { grep -v '^running with root privileges' "$work/lintian.log" >&2; fail "lintian finds fault with $(basename "$deb")"; }

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/zorvik usr/bin/zrvsetup usr/bin/zrvtool usr/share/doc/zorvik/README.md \
            usr/share/man/man1/zorvik.1.gz usr/share/man/man1/zrvsetup.1.gz usr/share/man/man1/zrvtool.1.gz \
            usr/share/doc/zorvik/examples/auxhost1.ini usr/share/doc/zorvik/examples/pconfig.src \
            usr/share/doc/zorvik/examples/after-turn.sh usr/share/zorvik/hosting-service/c2aux1.sh; do
  [ -f "$root/$file" ] || fail "the package lacks /$file"
done
# A hosting service runs the add-on folder's script as it is.
[ -x "$root/usr/share/zorvik/hosting-service/c2aux1.sh" ] || fail "c2aux1.sh is not executable"
# As a distribution links, whatever the build tree's own zorvik.
for program in zorvik zrvsetup zrvtool; do
  readelf -d "$root/usr/bin/$program" | grep -q '(NEEDED)' || fail "/usr/bin/$program is not linked shared"
done
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(gzip -dc "$page" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "$page: $warnings"
done

bin=$root/usr/bin
game=$work/game
"$bin/zrvtool" --version | grep -q "^zrvtool (Zorvik) " || fail "zrvtool --version"
"$bin/zrvtool" sample "$game" >/dev/null
"$bin/zrvsetup" "$game" >/dev/null
"$bin/zrvtool" check "$game" >/dev/null || fail "check says a turn would stop on the sample game"
shown=$(cd "$work" && "$bin/zorvik" "$game")
case "$shown" in *"Parity check: ok."*) ;; *) fail "the turn showed: $shown" ;; esac
"$bin/zrvtool" log "$game" | grep -q " all ok!" || fail "the turn wrote no log entry"
messages=$("$bin/zrvtool" messages --json "$game")
case "$messages" in *'"total": 0'*) fail "the turn sent no message" ;; esac
echo "package test passed: $(basename "$deb"), Depends: $depends"
