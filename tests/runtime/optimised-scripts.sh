#!/usr/bin/env bash
# The runtime scripts as the build minified them are valid scripts for the
# sets of features the script optimiser may be given: each script passes the
# optimiser with every subset of the feature names it tests (with many
# names: none, all, and every set of one or two names present or absent),
# and what comes out parses.
#
#   optimised-scripts.sh <program folder>
set -euo pipefail
bin="$1"
optimiser="$bin/extensions/Quellix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
command -v node >/dev/null || { echo "node is not installed"; exit 77; }

failed=0
n=0
# Writes the optimised script for the names given as a bit mask over names.
optimise() {
  local mask="$1" i
  n=$((n + 1))
  : > "$work/defines.$n"
  for i in "${!names[@]}"; do
    if (( (mask >> i) & 1 )); then echo "#define ${names[$i]}" >> "$work/defines.$n"; fi
  done
  if ! "$optimiser" -x "$work/out.$n.js" "$work/defines.$n" "" "$script"; then
    echo "$script: the optimiser refused it with: $(tr '\n' ' ' < "$work/defines.$n")"
    failed=1
  fi
}

for script in "$bin"/scripts/*.js; do
  mapfile -t names < <(grep -oE '^//#ifn?def [A-Za-z0-9_]+' "$script" | awk '{print $2}' | sort -u)
  if grep -qE '^[^/].*//#(ifdef|ifndef|else|endif)' "$script"; then
    echo "$script: an optimiser line shares its line with code"
    failed=1
  fi
  count=${#names[@]}
  all=$(( (1 << count) - 1 ))
  if (( count <= 8 )); then
    for ((mask = 0; mask <= all; mask++)); do optimise "$mask"; done
  else
    optimise 0
    optimise "$all"
    for ((i = 0; i < count; i++)); do
      for ((j = i; j < count; j++)); do
        mask=$(( (1 << i) | (1 << j) ))
        optimise "$mask"
        optimise $(( all & ~mask ))
      done
    done
  fi
  echo "$script" > "$work/script.$n"
done

# One node parses every output: each names its script and its features.
cat > "$work/check.js" <<'CHECK'
const fs = require('fs'), path = require('path'), vm = require('vm');
const work = process.argv[2];
let script = '', bad = 0, checked = 0;
const outputs = fs.readdirSync(work).filter((f) => /^out\.\d+\.js$/.test(f))
  .map((f) => +f.split('.')[1]).sort((a, b) => a - b);
const scriptOf = (k) => {
  for (let i = k; i <= k + 100000; i++) {
    const f = path.join(work, `script.${i}`);
    if (fs.existsSync(f)) return fs.readFileSync(f, 'utf8').trim();
  }
  return '?';
};
for (const k of outputs) {
  checked++;
  try {
    new vm.Script(fs.readFileSync(path.join(work, `out.${k}.js`), 'utf8'));
  } catch (e) {
    bad++;
    const defines = fs.readFileSync(path.join(work, `defines.${k}`), 'utf8').trim().replace(/\n/g, ' ');
    if (bad <= 10) console.log(`${scriptOf(k)} does not parse with: ${defines}\n  ${e.message}`);
  }
}
console.log(`${checked} optimised scripts checked`);
process.exit(bad ? 1 : 0);
CHECK
node "$work/check.js" "$work" || failed=1
exit "$failed"
