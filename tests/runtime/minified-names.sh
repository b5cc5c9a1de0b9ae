#!/usr/bin/env bash
# The build's minifier never shortens a script's own properties to a name
# that page elements already have: a script with more own properties than
# there are short names is minified, and none of its properties may come
# out as one of those names.
#
#   minified-names.sh <esbuild> <MinifyScript.cmake>
set -euo pipefail
esbuild="$1"
minify="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

{
  echo '(function (el) {'
  for i in $(seq 1 200); do echo "  el._mark$i = $i;"; done
  echo '})(document.body);'
} > "$work/marks.js"
cmake -DESBUILD="$esbuild" -DSOURCE="$work/marks.js" -DTARGET="$work/out/marks.js" -P "$minify"

taken="$(grep -oE '\.(x|y|z|r|cx|cy|rx|ry|dx|dy|fx|fy|fr|ch|x1|y1|x2|y2)=' "$work/out/marks.js" || true)"
if [ -n "$taken" ]; then
  echo "properties shortened to names elements have: $(echo $taken)"
  exit 1
fi
# The shortening took place, and the minifier's scratch files are gone.
grep -q '_mark' "$work/out/marks.js" && { echo "properties were not shortened"; exit 1; }
leftover="$(ls "$work/out")"
[ "$leftover" = "marks.js" ] || { echo "left behind: $leftover"; exit 1; }
echo "no shortened property takes an element's name"
