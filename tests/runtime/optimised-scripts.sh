#!/usr/bin/env bash
# The runtime scripts as the build minified them are valid scripts for the
# sets of features the script optimiser may be given: each script passes the
# optimiser with every subset of the feature names it tests (with many
# names: none, all, and every set of one or two names present or absent),
# what comes out parses, and it uses no name that only a dropped block
# declares.
#
#   optimised-scripts.sh <program folder> [<part> <parts>]
# With a part, only every <parts>-th run of the optimiser from the <part>-th
# (from 0) is made and checked, so that the runs can be shared out.
set -euo pipefail
bin="$1"
part=${2:-0}
parts=${3:-1}
optimiser="$bin/extensions/Quellix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
command -v node >/dev/null || { echo "node is not installed"; exit 77; }

failed=0
n=0
call=0
# Writes the optimised script for the names given as a bit mask over names.
optimise() {
  local mask="$1" i
  call=$((call + 1))
  (( call % parts == part )) || return 0
  n=$((n + 1))
  : > "$work/defines.$n"
  echo "$script" > "$work/script.$n"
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
done

# One node parses every output: each names its script and its features.
cat > "$work/check.js" <<'CHECK'
const fs = require('fs'), path = require('path');
const acorn = require('acorn'), eslintScope = require('eslint-scope');
const work = process.argv[2];
// The names a script uses but does not declare: the page's and the browser's.
// A name it asks "typeof" about it expects to be missing at times.
const undeclared = (code) => {
  const asked = new Set([...code.matchAll(/typeof\s+([A-Za-z_$][\w$]*)/g)].map((m) => m[1]));
  const ast = acorn.parse(code, {ecmaVersion: 2022, sourceType: 'script', ranges: true});
  const global = eslintScope.analyze(ast, {ecmaVersion: 2022}).globalScope;
  const declared = new Set(global.variables.map((v) => v.name));
  return new Set(global.through.map((r) => r.identifier.name).filter((n) => !declared.has(n) && !asked.has(n)));
};
const whole = new Map();  // script -> the names its copy with every block leaves undeclared
let bad = 0, checked = 0;
const outputs = fs.readdirSync(work).filter((f) => /^out\.\d+\.js$/.test(f)).map((f) => +f.split('.')[1]);
for (const k of outputs.sort((a, b) => a - b)) {
  checked++;
  const script = fs.readFileSync(path.join(work, `script.${k}`), 'utf8').trim();
  const defines = fs.readFileSync(path.join(work, `defines.${k}`), 'utf8').trim().replace(/\n/g, ' ');
  try {
    if (!whole.has(script)) whole.set(script, undeclared(fs.readFileSync(script, 'utf8')));
    const dropped = [...undeclared(fs.readFileSync(path.join(work, `out.${k}.js`), 'utf8'))]
      .filter((n) => !whole.get(script).has(n));
    if (dropped.length) throw new Error(`uses ${dropped.join(', ')}, declared only in dropped blocks`);
  } catch (e) {
    bad++;
    if (bad <= 10) console.log(`${script} with "${defines}": ${e.message}`);
  }
}
console.log(`${checked} optimised scripts checked`);
process.exit(bad ? 1 : 0);
CHECK
NODE_PATH=/usr/share/nodejs node "$work/check.js" "$work" || failed=1
exit "$failed"
