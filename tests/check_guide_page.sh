#!/bin/sh
# The players' guide as a web page, in a real browser: headless Chromium
# loads it with the network cut off, 360 and 1280 pixels wide. The page must
# hold every code and number of the text guide, be no wider than the window
# (no sideways scrolling on a phone), fetch nothing, and pass tidy without an
# error. Exit status 77 (skipped) where Chromium or tidy is not installed.
#
# check_guide_page.sh ZRVTOOL ZRVSETUP [SCREENSHOT-DIR]
set -eu
zrvtool=$1
zrvsetup=$2
shots=${3:-}
for program in chromium tidy; do
  if ! command -v "$program" >/dev/null 2>&1; then
    echo "check_guide_page: SKIPPED: $program is not installed (apt-get install chromium tidy)"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvik-guide-XXXXXX")
trap 'rm -rf "$work"' EXIT
game=$work/game
"$zrvtool" sample "$game" >/dev/null
"$zrvsetup" "$game" >/dev/null
"$zrvsetup" --set birdmenCloakFreighters=1 --set randomJumpHull=15 "$game" >/dev/null
# The jumping hull's name: the first 30 bytes of hull record 15.
hulls=$(ls "$game" | grep -i '^hullspec\.dat$')
printf '%-30s' 'Stardust Jumper' | dd of="$game/$hulls" bs=1 seek=840 conv=notrunc status=none

"$zrvtool" guide "$game" >"$work/guide.txt"
"$zrvtool" guide --format fcodes "$game" >"$work/guide.fcodes"
"$zrvtool" guide --format html --output "$work/guide.html" "$game"

status=0
fail() {
  echo "check_guide_page: $*"
  status=1
}

# tidy: 0 is clean, 1 warnings only, 2 errors.
if ! tidy -q -e "$work/guide.html" >"$work/tidy.txt" 2>&1; then
  fail "tidy finds fault with the page:"
  cat "$work/tidy.txt"
fi
if grep -Eiq '<script|<link|<img|<iframe|src=|url\(|@import|https?:' "$work/guide.html"; then
  fail "the page refers to something outside itself"
fi

# A page that holds the guide in a frame of the width under test and tells
# the guide's width, what it fetched and its text, as the browser laid it out.
# (A headless window is never narrower than 500 pixels; a frame can be.)
probe() {
  cat <<EOF
<!DOCTYPE html><html><head><title>probe</title></head><body style="margin:0">
<iframe id="guide" src="guide.html" style="border:0;width:$1px;height:1000px"></iframe>
<script>
var frame = document.getElementById("guide");
frame.onload = function () {
  var page = frame.contentDocument;
  var probe = document.createElement("pre");
  probe.id = "probe";
  probe.textContent = page.body.innerText;
  document.title = "width=" + page.documentElement.scrollWidth + " window=" + frame.contentWindow.innerWidth +
    " fetched=" + frame.contentWindow.performance.getEntriesByType("resource").length;
  document.body.appendChild(probe);
};
</script></body></html>
EOF
}

sandbox=""
[ "$(id -u)" -eq 0 ] && sandbox="--no-sandbox"
browse() {
  size=$1
  shift
  rm -rf "$work/profile"
  mkdir "$work/profile"
  # shellcheck disable=SC2086
  timeout 120 chromium --headless $sandbox --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$work/profile" \
    --proxy-server=127.0.0.1:9 --host-resolver-rules='MAP * ~NOTFOUND' \
    --window-size="$size,1000" "$@" 2>/dev/null
}

for width in 360 1280; do
  probe "$width" >"$work/probe-$width.html"
  browse 1400 --allow-file-access-from-files --dump-dom "file://$work/probe-$width.html" >"$work/dom-$width.html" || true
  title=$(sed -n 's|.*<title>\(width=[0-9]* window=[0-9]* fetched=[0-9]*\)</title>.*|\1|p' "$work/dom-$width.html")
  if [ -z "$title" ]; then
    fail "$width px: the browser gave no page"
    continue
  fi
  set -- $title
  page=${1#width=}
  window=${2#window=}
  fetched=${3#fetched=}
  [ "$window" -eq "$width" ] || fail "$width px: the window is $window px wide"
  [ "$page" -le "$window" ] || fail "$width px: the page is $page px wide, wider than its window"
  [ "$fetched" -eq 0 ] || fail "$width px: the page fetched $fetched resources"
  # The text as the browser shows it, with the entities of the DOM dump undone.
  sed -n '/<pre id="probe">/,/<\/pre>/p' "$work/dom-$width.html" |
    sed 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&amp;/\&/g' >"$work/text-$width.txt"
  missing=""
  for token in $(cut -d, -f1 "$work/guide.fcodes" | grep -v '^;' | tr -d '\r') \
               $(sed 's/^[0-9]*\. //' "$work/guide.txt" | grep -oE '[0-9]+' | sort -u); do
    grep -qwF -- "$token" "$work/text-$width.txt" || missing="$missing $token"
  done
  [ -z "$missing" ] || fail "$width px: the page lacks what the text guide says:$missing"
  if [ -n "$shots" ]; then
    browse "$width" --hide-scrollbars --screenshot="$shots/guide-$width.png" "file://$work/guide.html" >/dev/null || true
  fi
done

[ "$status" -eq 0 ] && echo "check_guide_page: tidy-clean, no wider than 360 or 1280 px, nothing fetched, every code and number of the text guide shown"
exit "$status"
