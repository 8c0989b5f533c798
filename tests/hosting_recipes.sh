#!/bin/sh
# Each recipe for running zorvik inside the host's turn, run the way the host
# runs it: its lines read from the recipe file, the example paths (or %d and
# %r) replaced by a game's, and handed to /bin/sh in a directory that is
# neither the game's nor the root's. The game is in lower case, as hosting
# services and many Linux hosts keep it, and its hullspec.dat lies only in
# the root directory. Each recipe must leave the game byte for byte as the
# turn run directly from the root directory leaves it, and the root and the
# directory it ran in as they were. The README shows every line tested.
# Usage: tests/hosting_recipes.sh SOURCE-TREE BUILD-TREE
set -eu
source=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "hosting recipes: $*" >&2; exit 1; }

# The recipes name the program as the package installs it.
PATH=$build:$PATH
export PATH
# A blank in every path, as the recipes must quote them.
work="$scratch/host files"
games="$work/games"
root="$games/root"
game="$games/one"
elsewhere="$work/elsewhere"
mkdir -p "$root" "$elsewhere"

"$build/tools/zrvtool" sample --lower-case "$work/pristine" >/dev/null
"$build/tools/zrvsetup" "$work/pristine" >/dev/null
"$build/tools/zrvsetup" --set birdmenCloakFreighters=1 --set randomJumpHull=15 "$work/pristine" >/dev/null
mv "$work/pristine/hullspec.dat" "$root/hullspec.dat"

fresh() { rm -rf "$game" && cp -r "$work/pristine" "$game"; }
listing() { (cd "$1" && ls -lA --time-style=+ && cksum ./*) 2>/dev/null; }

# The turn run directly, from the root directory.
fresh
(cd "$root" && zorvik "$game") >"$work/direct.out"
case "$(cat "$work/direct.out")" in
  *"NO HULLSPEC"*) fail "the direct turn did not find the root's hullspec.dat" ;;
  *"Parity check: ok."*) ;;
  *) fail "the direct turn showed: $(cat "$work/direct.out")" ;;
esac
mv "$game" "$work/direct"
rootBefore=$(listing "$root")

# The example paths of the recipe files as this test's.
local_paths() {
  sed -e "s|\"/games/|\"$games/|g" "$1"
}

# label | recipe file (in the source tree) | how the host reads and runs it
cases='auxhost1.ini line|doc/hosting/auxhost1.ini|lines
pcontrol line of pconfig.src|doc/hosting/pconfig.src|pcontrol
hosting service add-on folder|packaging/hosting-service/c2aux1.sh|service
after-turn shell script|doc/hosting/after-turn.sh|script'

# Runs one recipe on a fresh copy of the game and holds the outcome against
# the direct turn's.
run_case() {
  label=$1 recipe=$2 how=$3
  [ -f "$recipe" ] || { echo "hosting recipes: $label: no $recipe" >&2; return 1; }
  fresh
  elsewhereBefore=$(listing "$elsewhere")
  case $how in
    lines)
      # One command per line; the host's own paths are in it.
      local_paths "$recipe" | while IFS= read -r line; do
        [ -n "$line" ] || continue
        (cd "$elsewhere" && /bin/sh -c "$line") >"$work/recipe.out"
      done ;;
    pcontrol)
      # In the section, "Stage = Before *command": %d the game directory,
      # %r the root directory, as the host was started with them.
      sed -n '/^% *[Pp][Cc][Oo][Nn][Tt][Rr][Oo][Ll]/,/^%/p' "$recipe" | grep '= *Before \*' |
        sed -e 's/^[^*]*\*//' | while IFS= read -r line; do
          line=$(printf '%s' "$line" | sed -e "s|%d|$game|g" -e "s|%r|$root/|g" -e 's|%%|%|g')
          (cd "$elsewhere" && /bin/sh -c "$line") >"$work/recipe.out"
        done ;;
    service)
      # The service's copy of the add-on's folder holds the shared files.
      addon="$work/add-on folder"
      rm -rf "$addon" && mkdir "$addon"
      cp "$recipe" "$root/hullspec.dat" "$addon/"
      (cd "$elsewhere" && /bin/sh "$addon/$(basename "$recipe")" "$game" "$addon") >"$work/recipe.out" ;;
    script)
      local_paths "$recipe" >"$work/recipe.sh"
      (cd "$elsewhere" && /bin/sh "$work/recipe.sh") >"$work/recipe.out" ;;
  esac
  if ! "$build/tests/compare_turns" "$work/direct" "$game" >"$work/compared" 2>&1; then
    echo "hosting recipes: $label: the game differs from the direct turn's: $(cat "$work/compared")" >&2
    return 1
  fi
  [ "$(listing "$root")" = "$rootBefore" ] || { echo "hosting recipes: $label: the root directory changed" >&2; return 1; }
  [ "$(listing "$elsewhere")" = "$elsewhereBefore" ] ||
    { echo "hosting recipes: $label: a file was made where it ran" >&2; return 1; }
  echo "hosting recipes: $label: $(cat "$work/compared")"
}

failed=0
while IFS='|' read -r label file how; do
  run_case "$label" "$source/$file" "$how" </dev/null || failed=1
done <<END
$cases
END

# What the README and zorvik(1) show is what was tested.
groff -man -Tascii -P-cbou "$source/doc/man/zorvik.1" >"$work/zorvik.1.txt" 2>/dev/null
for file in doc/hosting/auxhost1.ini doc/hosting/pconfig.src doc/hosting/after-turn.sh; do
  grep -v '^#' "$source/$file" | while IFS= read -r line; do
    [ -n "$line" ] || continue
    for shown in "$source/README.md" "$work/zorvik.1.txt"; do
      grep -qF -- "$line" "$shown" ||
        { echo "hosting recipes: $(basename "$shown") lacks the line of $file: $line" >&2; exit 1; }
    done
  done || failed=1
done
exit $failed
