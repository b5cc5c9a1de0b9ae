// Colours and sizes that try to leave their place in the page: a skin's
// scheme file whose text colour closes the style element and opens a
// script, and whose background colour and font size close the rule to hide
// the page; and items' own colours, which reach the writers unchecked, with
// a script and with declarations of their own that would lay an item over
// the whole page. No script of theirs runs, nothing covers the page and the
// menu still shows, in the drop-down and the tree form.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { engine, launchBrowser, workFolder } from './lib/browser.mjs';

const script = (n) => `x</style><script>window.hostile=${n}</script><style>`;
const blank = 'red;}body{display:none}';
const tinySize = '1px;}body{display:none}';
const cover = 'red;position:fixed;top:0;left:0;width:100%;height:100%;z-index:99999';

// A scheme file of block 1 alone: every level empty but those of `levels`
// (entry 1 is the top level, 3 the pop-ups), whose colours count as set.
function schemeFile(levels) {
  const parts = [];
  const int = (v) => { const b = Buffer.alloc(4); b.writeInt32LE(v); parts.push(b); };
  const str = (s) => { const t = Buffer.from(s, 'latin1'); int(t.length); parts.push(t, Buffer.from([0])); };
  int(1);
  for (let k = 0; k < 20; k += 1) {
    const level = levels[k] || {};
    int(0); int(0); int(0);  // no font names, regular
    for (const colour of [level.text, level.highlight, undefined]) { str(colour || ''); int(colour ? 1 : 0); }
    str(level.size || ''); int(level.size ? 1 : 0);
    int(level.background ? 1 : 0); str(level.background || '');
  }
  int(1); int(1002); int(0); str(''); int(0); str('20'); str('');
  return Buffer.concat(parts);
}

let session;
before(async () => { session = await launchBrowser(); });
after(async () => { if (session) await session.close(); });

function generate(mode, extra) {
  const folder = mkdtempSync(join(workFolder(), 'hostile-'));
  const args = [folder, ...(mode ? [mode] : []), ...extra(folder)];
  const env = { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' };
  // The refused values are reported on standard error.
  const options = { encoding: 'utf8', env, stdio: ['ignore', 'pipe', 'pipe'] };
  const page = execFileSync(process.env.SAMPLE_MENU_PAGE, args, options).trim();
  return relative(workFolder(), page).split(sep).join('/');
}

const sources = {
  'a skin': (folder) => {
    const kvs = join(folder, 'hostile.kvs');
    writeFileSync(kvs, schemeFile({
      1: { text: script(1), highlight: script(2), background: blank, size: tinySize },
      3: { text: script(3), background: blank, size: tinySize },
    }));
    return [`kvs=${kvs}`];
  },
  "the items' colours": () => [`property=TextColor=${script(4)}`, `property=BgColor=${cover}`,
    `property=PopupBgColor=${cover}`],
};

for (const [source, extra] of Object.entries(sources)) {
  for (const mode of ['', 'tree']) {
    test(`values from ${source} run no script and hide nothing, ${mode || 'drop-down'} (${engine})`, async () => {
      const path = generate(mode, extra);
      const page = await session.newPage();
      try {
        await page.goto(session.url(path));
        const state = await page.evaluate(() => {
          const shown = (el) => !!el && el.getBoundingClientRect().height > 0 &&
            getComputedStyle(el).display !== 'none' && getComputedStyle(el).visibility !== 'hidden';
          const items = Array.from(document.querySelectorAll('[id^="m1tlm"][id$="a"], [role="treeitem"]'));
          return {
            hostile: window.hostile === undefined ? null : window.hostile,
            body: shown(document.body),
            items: items.length,
            shownItems: items.filter(shown).length,
            covering: Array.from(document.querySelectorAll('body *')).filter((el) =>
              getComputedStyle(el).position === 'fixed' && el.getBoundingClientRect().height >= innerHeight * 0.9)
              .map((el) => el.tagName),
          };
        });
        assert.equal(state.hostile, null, 'a script of the values ran');
        assert.ok(state.body, 'the page is blank');
        assert.ok(state.items > 0 && state.shownItems > 0, `no menu item shows: ${JSON.stringify(state)}`);
        assert.deepEqual(state.covering, [], 'an element covers the page');
      } finally {
        await page.close();
      }
    });
  }
}
