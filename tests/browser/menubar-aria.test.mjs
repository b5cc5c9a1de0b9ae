// The roles, states and names that a menu bar pattern asks of a menu bar,
// checked as one table over the five bar forms: the bar is a named menubar of
// menu items with one in the tab order, each folder says that it opens a
// menu, whether it is open and which menu it opens, and a menu opened by
// mouse, keyboard or touch is named after its folder.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { engine, launchBrowser, programWithBitmapSchemes, workFolder } from './lib/browser.mjs';

let session;
let program;
before(async () => {
  session = await launchBrowser();
  program = programWithBitmapSchemes();
});
after(async () => { if (session) await session.close(); });

function generate(raw, mode) {
  const folder = mkdtempSync(join(workFolder(), 'page-'));
  const ini = join(folder, 'handover.ini');
  writeFileSync(ini, `[Raw]\r\n${Object.entries(raw).map(([k, v]) => `${k}=${v}\r\n`).join('')}`);
  const env = { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' };
  const page = execFileSync(process.env.SAMPLE_MENU_PAGE,
    [folder, ...(mode ? [mode] : []), `ini=${ini}`, `program=${program}`], { encoding: 'utf8', env }).trim();
  return relative(workFolder(), page).split(sep).join('/');
}

const forms = [
  { name: 'horizontal HTML bar', raw: {}, item: '#m1tlm0a', orientation: 'horizontal' },
  { name: 'vertical HTML bar', raw: {}, mode: 'vertical', item: '#m1tlm0a', orientation: 'vertical' },
  { name: 'bitmap bar', raw: { gi2004: 1, gs2000: 'TestBar', gi2660: 1 }, item: '#m1tlm0a', orientation: 'horizontal' },
  { name: 'vertical bitmap bar', raw: { gi2004: 1, gs2000: 'TestColumn', gi2660: 1 }, mode: 'vertical', item: '#m1tlm0a',
    orientation: 'vertical' },
  { name: 'image map', raw: { gi2004: 1, gs2000: 'TestBar', gi2660: 2 }, item: 'map[name="m1map"] area',
    orientation: 'horizontal' },
];

// Runs in the page: what the pattern asks of the bar and its open menus.
function state() {
  const bars = Array.from(document.querySelectorAll('[role="menubar"]'));
  const bar = bars[0];
  const items = bar ? Array.from(bar.querySelectorAll('[role="menuitem"]')) : [];
  const name = (el) => el.getAttribute('aria-label') || el.textContent.replace(/\s+/g, ' ').trim() ||
    el.getAttribute('alt') || '';
  const open = Array.from(document.querySelectorAll('[role="menu"]'))
    .filter((m) => m.style.visibility === 'visible' && m.getAttribute('aria-hidden') !== 'true');
  return {
    bars: bars.length,
    barName: bar ? (bar.getAttribute('aria-label') || '') : '',
    orientation: bar ? bar.getAttribute('aria-orientation') : null,
    items: items.map((el) => ({
      name: name(el),
      tabindex: el.getAttribute('tabindex'),
      haspopup: el.getAttribute('aria-haspopup'),
      expanded: el.getAttribute('aria-expanded'),
      controls: el.getAttribute('aria-controls'),
    })),
    open: open.map((m) => ({
      id: m.id,
      label: m.getAttribute('aria-label'),
      items: Array.from(m.querySelectorAll('[role="menuitem"]')).map((i) => [i.getAttribute('tabindex'),
        i.getAttribute('aria-haspopup'), i.getAttribute('aria-controls')]),
    })),
    focus: document.activeElement ? name(document.activeElement) : '',
  };
}

// A function for waitFor: whether `n` menus are open.
// eslint-disable-next-line no-new-func
const openCount = (n) => new Function(`return (${String(state)})().open.length === ${n};`);

// What each form's bar must say while closed, and once its first folder is
// open (by any means).
function checkClosed(s) {
  assert.equal(s.bars, 1, 'one menubar');
  assert.ok(s.barName.length > 0, 'the menubar has a name');
  assert.equal(s.items.length, 2, 'two menu items in the bar');
  assert.deepEqual(s.items.map((i) => i.name), ['Sample folder 1', 'Sample folder 2']);
  assert.deepEqual(s.items.map((i) => i.tabindex), ['0', '-1'], 'one item in the tab order');
  assert.deepEqual(s.items.map((i) => [i.haspopup, i.expanded, i.controls]),
    [['true', 'false', 'kvpop_m1mn1'], ['true', 'false', 'kvpop_m1mn2']]);
}

function checkOpen(s) {
  assert.equal(s.items[0].expanded, 'true', 'the folder is expanded');
  assert.equal(s.items[1].expanded, 'false');
  assert.equal(s.open.length, 1);
  assert.equal(s.open[0].id, s.items[0].controls, 'the folder names the menu it opened');
  assert.equal(s.open[0].label, 'Sample folder 1', 'the menu is named after its folder');
  // Items of a menu are reached by arrows, not Tab; a folder names its menu.
  assert.deepEqual(s.open[0].items, [['-1', null, null], ['-1', 'true', 'kvpop_m1mn1_2']]);
}

const ways = [
  ['mouse', async (page, form) => { await page.hover(form.item); }],
  ['keyboard', async (page, form) => {
    await page.evaluate((sel) => document.querySelector(sel).focus(), form.item);
    await page.press(form.orientation === 'horizontal' ? 'ArrowDown' : 'ArrowRight');
  }],
  ['touch', async (page, form) => { await page.tap(form.item); }],
];

for (const form of forms) {
  test(`${form.name}: menubar roles, states and names by mouse, keyboard and touch (${engine})`, async () => {
    const path = generate(form.raw, form.mode);
    for (const [way, opener] of ways) {
      const page = await session.newPage();
      try {
        if (way === 'touch') await page.setViewport(390, 844, true);
        await page.goto(session.url(path));
        const closed = await page.evaluate(state);
        checkClosed(closed);
        assert.equal(closed.orientation, form.orientation);
        await opener(page, form);
        await page.waitFor(openCount(1));
        const opened = await page.evaluate(state);
        try {
          checkOpen(opened);
        } catch (e) {
          e.message = `opened by ${way}: ${e.message}`;
          throw e;
        }
        if (way === 'keyboard') {
          assert.equal(opened.focus, 'Item', 'the first item of the menu has the focus');
          await page.press('Escape');
          await page.waitFor(openCount(0));
          const back = await page.evaluate(state);
          assert.equal(back.focus, 'Sample folder 1', 'Escape gives the focus back to the folder');
          assert.equal(back.items[0].expanded, 'false');
        }
      } finally {
        await page.close();
      }
    }
  });
}
