// Pages that get their menu as a site's author gets it: a page of the
// test's own with a <!--caret--> comment, a menu inserted at the caret by
// the page editor's command line (Skellbridge insert), which hands over to
// a designer and pastes what it made. The designer here is a small script
// that generates the sample menu from the add-in's hand-over file with the
// real generator (SAMPLE_MENU_PAGE), as the designer does when its user
// finishes; the add-in's registry, settings and temporary folders are the
// test's own.
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { workFolder } from './browser.mjs';

const skellbridge = join(process.env.VELLIARD_BIN_DIR || '', 'Skellbridge');

// The designer's stand-in: the arguments the sample page generator takes
// come from DESIGNER_ARGS, extra hand-over lines ([Raw] keys) from
// DESIGNER_INI; it writes the result page where the hand-over says and the
// "Saved As" key the add-in reads back.
const designerScript = `#!/bin/sh
ini=
for a in "$@"; do case "$a" in --ini=*) ini="\${a#--ini=}";; esac; done
value() { sed -n "s/^$1=//p" "$ini" | tr -d '\\r' | head -n 1; }
dir=$(value OutputDir); name=$(value OutputName)
[ -n "$DESIGNER_INI" ] && printf '%s' "$DESIGNER_INI" >> "$ini"
# shellcheck disable=SC2086
"$SAMPLE_MENU_PAGE" "$dir" ini="$ini" name="$name" $DESIGNER_ARGS >/dev/null || exit 1
printf '\\r\\n[Web Menu]\\r\\nSaved As=%s\\r\\n' "$dir/menu.tws" >> "$ini"
`;

// The registry, settings and temporary folders of the test's process,
// with the designer registered once.
let home = '';

// Writes `html` (it holds <!--caret-->) as index.html of a new web folder,
// inserts the menu at the caret and returns the page's path below the
// served folder. `args`: the sample page generator's (a form, program=);
// `ini`: hand-over lines of the designer's own; `files`: more files of the
// web, by name.
export function insertWithAddin(html, { args = [], ini = '', files = {} } = {}) {
  const web = mkdtempSync(join(workFolder(), 'web-'));
  const page = join(web, 'index.html');
  writeFileSync(page, html);
  for (const [name, text] of Object.entries(files)) writeFileSync(join(web, name), text);
  const fresh = !home;
  if (fresh) {
    home = mkdtempSync(join(workFolder(), 'addin-home-'));
    for (const f of ['config', 'data', 'tmp']) mkdirSync(join(home, f), { recursive: true, mode: 0o700 });
    writeFileSync(join(home, 'designer.sh'), designerScript);
    chmodSync(join(home, 'designer.sh'), 0o755);
  }
  const env = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_DATA_HOME: join(home, 'data'),
    TMPDIR: join(home, 'tmp'),
    DESIGNER_ARGS: args.join(' '),
    DESIGNER_INI: ini,
    // The image plug-in's font libraries keep their caches to the end of the process.
    ASAN_OPTIONS: 'detect_leaks=0',
  };
  const run = (...command) => execFileSync(skellbridge, command, { env, encoding: 'utf8', stdio: 'pipe' });
  if (fresh) run('register', '--designer', join(home, 'designer.sh'));
  run('insert', page, '--web', web);
  if (!readFileSync(page, 'latin1').includes('TWSMenu')) throw new Error('the add-in inserted no menu');
  return relative(workFolder(), page).split(sep).join('/');
}
