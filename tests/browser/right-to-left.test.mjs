// Captions in either direction on pages in either direction: each caption of
// the drop-down bar and of the tree keeps its own direction, and on a
// right-to-left page (or in a right-to-left division) nested pop-ups open to
// the left, with their folders' arrows pointing there.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { engine, launchBrowser, workFolder } from './lib/browser.mjs';

let session;
before(async () => { session = await launchBrowser(); });
after(async () => { if (session) await session.close(); });

// An English and a Hebrew caption, each ending in "!".
const items = 'Hello!\n  Folder\n    Inner -> http://example.com/inner\n  Item -> http://example.com/item\n' +
  '\u05e9\u05dc\u05d5\u05dd!\n  Item -> http://example.com/b\n';

const directions = [
  { name: 'a left-to-right page', rtl: false, edit: (html) => html },
  { name: 'a right-to-left page', rtl: true, edit: (html) => html.replace('<html ', '<html dir="rtl" ') },
  { name: 'a right-to-left division', rtl: true,
    edit: (html) => html.replace('<body>', '<body><div dir="rtl">').replace('</body>', '</div></body>') },
];

function generate(mode, edit) {
  const folder = mkdtempSync(join(workFolder(), 'page-'));
  writeFileSync(join(folder, 'items.txt'), items);
  const page = execFileSync(process.env.SAMPLE_MENU_PAGE, [folder, ...(mode ? [mode] : []),
    `items=${join(folder, 'items.txt')}`], { encoding: 'utf8' }).trim();
  writeFileSync(page, edit(readFileSync(page, 'latin1')), 'latin1');
  return relative(workFolder(), page).split(sep).join('/');
}

// Runs in the page: for the caption `word` below `selector`, whether its
// final "!" shows right of its first letter.
function exclamationRight(selector, word) {
  const root = document.querySelector(selector);
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const at = n.data.indexOf(word);
    if (at < 0) continue;
    const x = (i) => {
      const r = document.createRange();
      r.setStart(n, at + i);
      r.setEnd(n, at + i + 1);
      const b = r.getBoundingClientRect();
      return b.left + b.width / 2;
    };
    return x(word.length - 1) > x(0);
  }
  return null;
}

const hebrew = '\u05e9\u05dc\u05d5\u05dd!';
const forms = [
  { name: 'drop-down bar', mode: '', english: '#m1tlm0a', hebrew: '#m1tlm1a' },
  { name: 'tree', mode: 'tree', english: '#I0KVE2KVP', hebrew: '#I0KVE4KVP' },
];

for (const form of forms) {
  test(`${form.name}: each caption keeps its own direction on pages of either direction (${engine})`, async () => {
    for (const direction of directions) {
      const page = await session.newPage();
      try {
        await page.goto(session.url(generate(form.mode, direction.edit)));
        await page.waitFor((sel) => Boolean(document.querySelector(sel) && document.querySelector(sel).querySelector('bdi')),
          form.english);
        assert.deepEqual(await page.evaluate(exclamationRight, form.english, 'Hello!'), true,
          `"Hello!" on ${direction.name}`);
        assert.deepEqual(await page.evaluate(exclamationRight, form.hebrew, hebrew), false,
          `the Hebrew caption on ${direction.name}`);
      } finally {
        await page.close();
      }
    }
  });
}

test(`a nested pop-up opens towards the side the page's text runs to, its folder's arrow pointing there (${engine})`, async () => {
  for (const direction of directions) {
    const page = await session.newPage();
    try {
      await page.goto(session.url(generate('', direction.edit)));
      await page.hover('#m1tlm0a');
      await page.waitFor(() => {
        const p = document.getElementById('kvpop_m1mn1');
        return p && p.style.visibility === 'visible';
      });
      await page.hover('#kvpop_m1mn1 [data-pos="1"]');
      await page.waitFor(() => {
        const p = document.getElementById('kvpop_m1mn1_1');
        return p && p.style.visibility === 'visible' && p.getBoundingClientRect().width > 0;
      });
      const sides = await page.evaluate(() => {
        const parent = document.getElementById('kvpop_m1mn1').getBoundingClientRect();
        const nested = document.getElementById('kvpop_m1mn1_1').getBoundingClientRect();
        const arrow = document.querySelector('#kvpop_m1mn1 [data-pos="1"] .kvarrow');
        const a = arrow.getBoundingClientRect();
        const t = getComputedStyle(arrow).transform;
        return {
          left: nested.right <= parent.left + 1,
          right: nested.left >= parent.right - 1,
          // Mirrored: the arrow's first matrix entry is -1.
          arrowLeft: t !== 'none' && /^matrix\(-1,/.test(t.replace(/\s/g, '')),
          // The arrow lies at the row's end on the side where the pop-up opens.
          arrowAtLeftEnd: a.left - parent.left < parent.right - a.right,
        };
      });
      assert.deepEqual(sides, { left: direction.rtl, right: !direction.rtl, arrowLeft: direction.rtl,
        arrowAtLeftEnd: direction.rtl }, direction.name);
    } finally {
      await page.close();
    }
  }
});
