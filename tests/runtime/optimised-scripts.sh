#!/usr/bin/env bash
# The runtime scripts as the build minified them are valid scripts for every
# set of features the script optimiser may be given: each script passes the
# optimiser with every subset of the feature names it tests, and what comes
# out parses.
#
#   optimised-scripts.sh <program folder>
set -euo pipefail
bin="$1"
optimiser="$bin/extensions/Quellix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
command -v node >/dev/null || { echo "node is not installed"; exit 77; }

failed=0
checked=0
for script in "$bin"/scripts/*.js; do
  mapfile -t names < <(grep -oE '^//#ifn?def [A-Za-z0-9_]+' "$script" | awk '{print $2}' | sort -u)
  if grep -qE '^[^/].*//#(ifdef|ifndef|else|endif)' "$script"; then
    echo "$script: an optimiser line shares its line with code"
    failed=1
  fi
  subsets=$((1 << ${#names[@]}))
  for ((set = 0; set < subsets; set++)); do
    : > "$work/defines.txt"
    for i in "${!names[@]}"; do
      if (( (set >> i) & 1 )); then echo "#define ${names[$i]}" >> "$work/defines.txt"; fi
    done
    if ! "$optimiser" -x "$work/out.js" "$work/defines.txt" "" "$script"; then
      echo "$script: the optimiser refused it with: $(tr '\n' ' ' < "$work/defines.txt")"
      failed=1
      continue
    fi
    if ! node --check "$work/out.js" 2> "$work/error.txt"; then
      echo "$script does not parse with: $(tr '\n' ' ' < "$work/defines.txt")"
      head -5 "$work/error.txt"
      failed=1
    fi
    checked=$((checked + 1))
  done
done
echo "$checked optimised scripts checked"
exit "$failed"
