// Every feature a menu setting switches on works in the copy of the runtime
// that the script optimiser cuts down to that menu's features: each menu
// below has one feature on (and the sample's opacity off), and its pop-up is
// opened by mouse and by keyboard, without page errors, with the feature's
// effect in sight.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import {
  engine, launchBrowser, patience, programWithBitmapSchemes, silentSoundFile, workFolder,
} from './lib/browser.mjs';

const menu = `Products
  Laptops -> http://www.example.org/laptops
  Desktops -> http://www.example.org/desktops
  Tablets -> http://www.example.org/tablets
  Phones
    Small -> http://www.example.org/small
Services -> http://www.example.org/services
  Repair -> http://www.example.org/repair
Contact -> http://www.example.org/contact
`;

const sound = silentSoundFile('tick.wav');
const icon = join(workFolder(), 'icon.gif');
let session;
let program;
let items;
before(async () => {
  session = await launchBrowser();
  program = programWithBitmapSchemes();
  items = join(workFolder(), 'menu.txt');
  writeFileSync(items, menu);
  writeFileSync(icon, Buffer.from('R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7', 'base64'));
});
after(async () => { if (session) await session.close(); });

// Generates the menu with the sample's "Raw" keys, opacity off, and the
// row's; returns the page's path below the served folder and the features
// its copy of the runtime kept.
function generate(row) {
  const folder = mkdtempSync(join(workFolder(), 'page-'));
  const ini = join(folder, 'handover.ini');
  const raw = { gi1920: 100, ...row.raw };
  writeFileSync(ini, `[Raw]\r\n${Object.entries(raw).map(([k, v]) => `${k}=${v}\r\n`).join('')}`);
  const args = [folder, ...(row.mode ? [row.mode] : []), `ini=${ini}`, `program=${program}`, `items=${items}`,
    ...(row.icons ? [`property=LeftIcon=${icon}`] : [])];
  // The image plug-in's font libraries keep their caches to the end of the process.
  const env = { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' };
  const page = execFileSync(process.env.SAMPLE_MENU_PAGE, args, { encoding: 'utf8', env }).trim();
  for (const [from, to] of row.rewrite || []) {
    for (const file of ['index_scr.js', 'index.html', 'index_menu.htm']) {
      try {
        const text = readFileSync(join(folder, file), 'latin1');
        writeFileSync(join(folder, file), text.split(from).join(to), 'latin1');
      } catch {
        // Not every form writes every file.
      }
    }
  }
  const copy = readFileSync(join(folder, 'menu_dom.js'), 'latin1');
  const features = /^\/\/#features(.*)/.exec(copy);
  return { path: relative(workFolder(), page).split(sep).join('/'),
    features: features && features[1].trim().split(/\s+/) };
}

// Runs `probe` in the page: it gets the pop-up's window, the bar's, the
// pop-up, its rows, row n's item (from 1), a top-level item's link and
// getComputedStyle.
const inPage = (probe, popups, bar) => `(function () {
  var frame = function (name) { return name ? window.frames[name] : window; };
  var w = frame(${JSON.stringify(popups || null)}), b = frame(${JSON.stringify(bar || null)});
  var popup = w.document.getElementById('kvpop_m1mn1');
  var rows = popup ? Array.prototype.slice.call(popup.querySelectorAll('[data-pos]')) : [];
  return (${probe})({
    w: w, bar: b, popup: popup, rows: rows,
    item: function (n) { return rows[n - 1].lastChild; },
    top: function (n) {
      return b.document.getElementById('m1tlm' + n + 'a') || b.document.getElementById('m1tlm' + n);
    },
    css: function (el) { return el.ownerDocument.defaultView.getComputedStyle(el); },
    box: function (el) { return el.getBoundingClientRect(); }
  });
})()`;

// Waits until the probe gives what the row expects; fails with what it gave.
async function expectProbe(page, row, how) {
  const source = inPage(row.probe, row.popups, row.bar);
  const run = () => page.evaluate((s) => JSON.stringify((0, eval)(s)), source);
  const want = JSON.stringify(row.want);
  let got;
  for (const start = Date.now(); Date.now() - start < patience;) {
    got = await run();
    if (got === want) return;
    await new Promise((done) => setTimeout(done, 50));
  }
  assert.deepEqual(JSON.parse(got ?? 'null'), row.want, `${row.name}, opened by ${how}`);
}

// Waits until the first pop-up shows, at the end of its effect: what it
// clips or makes transparent takes no pointer.
const shown = (page, row) => page.waitFor((source) => (0, eval)(source), inPage(`function (p) {
  return p.popup && p.popup.offsetHeight > 0 && p.css(p.popup).visibility == 'visible' && p.rows.length > 0 &&
      !p.popup.getAnimations().length;
}`, row.popups, row.bar));

// Waits until the pop-up's first row is current: highlighted under the
// pointer (Chromium does not match :hover in a frameset's frames), or focused.
const onFirstRow = (page, row, how) => page.waitFor((source) => (0, eval)(source), inPage(`function (p) {
  return ${how == 'mouse' ? 'p.css(p.rows[0]).color != p.css(p.rows[1]).color'
    : 'p.rows[0].contains(p.w.document.activeElement)'};
}`, row.popups, row.bar));

const bitmapScheme = (name) => ({ gi2004: 1, gs2000: name });
const longPopup = (w) => { for (let i = 0; i < 80; i += 1) w.m1mn1.push(`Extra ${i}`, 'extra.htm', 0, '', ''); };
const sounds = (w) => {
  w.testPlays = [];
  const play = w.HTMLMediaElement.prototype.play;
  w.HTMLMediaElement.prototype.play = function () {
    w.testPlays.push(this.id);
    return play.call(this);
  };
};

// A row per feature: its name, its "Raw" keys (and mode, icons, a rewrite
// of the generated files), the feature names its copy must keep, an edit of
// the page before the pop-up opens, an action after it opened (by mouse or
// by keyboard), the probe, and what the probe must give.
const rows = [
  { name: 'pop-up opacity', raw: { gi1920: 75 }, defines: ['MENU_TRANSPARENCY_EFFECT'],
    probe: ({ popup, css }) => css(popup).opacity, want: '0.75' },
  { name: 'scroll-out effect', raw: { gi3140: 300 }, defines: ['MENU_SCROLL_EFFECT'],
    probe: ({ popup, css }) => [css(popup).transitionProperty.replace('-webkit-', ''), css(popup).transitionDuration],
    want: ['clip-path', '0.3s'] },
  { name: 'fade-in effect', raw: { gi1912: 300 }, defines: ['MENU_DELAY_EFFECT'],
    probe: ({ popup, css }) => [css(popup).transitionProperty, css(popup).transitionDuration, css(popup).opacity],
    want: ['opacity', '0.3s', '1'] },
  { name: 'scroll buttons of a long pop-up', raw: {}, defines: ['MENU_SCROLL'], edit: longPopup,
    probe: ({ popup }) => {
      const list = popup.querySelector('.kvlist');
      return [popup.querySelectorAll('.kvscroll img').length, list.scrollHeight > list.clientHeight];
    },
    want: [2, true] },
  { name: 'a long pop-up without scroll buttons', raw: { gi2676: 0 }, absent: ['MENU_SCROLL'], edit: longPopup,
    probe: ({ popup }) => {
      const list = popup.querySelector('.kvlist');
      return [popup.querySelectorAll('.kvscroll').length, list.scrollHeight > list.clientHeight];
    },
    want: [0, true] },
  { name: 'shadow', raw: { gi2788: 1, gi2772: 4, gs2776: 'rgb(1, 2, 3)' }, defines: ['MENU_FILTERS'],
    probe: ({ popup, css }) => css(popup).boxShadow.replace(/ 0px$/, ''), want: 'rgb(1, 2, 3) 4px 4px 4px' },
  { name: 'glow', raw: { gi2792: 1, gi2780: 5, gs2784: 'rgb(1, 2, 3)' }, defines: ['MENU_FILTERS'],
    probe: ({ popup, css }) => css(popup).boxShadow.replace(/ 0px$/, ''), want: 'rgb(1, 2, 3) 0px 0px 5px' },
  { name: 'bitmap pop-ups under an HTML bar', raw: { ...bitmapScheme('TestBar'), gi2660: 0 },
    defines: ['MENU_BITMAP_POPUPS', 'MENU_NO_BITMAP_TOP_LEVEL_ITEMS'],
    probe: ({ popup, css }) => [/popup-item\.png|bg5/.test(css(popup.querySelector('.kvlist')).backgroundImage),
      /popup-open\.png|bg4/.test(css(popup.firstChild).backgroundImage)],
    want: [true, true] },
  // The hovered item's picture, and with hover type 2 the bar's opening part
  // beside it, change to their hover pictures.
  { name: 'bitmap bar, hover type 2', raw: { ...bitmapScheme('TestBar'), gi2660: 1 },
    defines: ['MENU_BITMAP_TOP_LEVEL_ITEMS', 'MENU_EX_BITMAP_TOP_LEVEL_ITEMS', 'MENU_BITMAP_POPUPS'],
    probe: ({ bar }) => {
      const d = bar.document, item = d.getElementById('m1tlm0'), part = d.getElementById('lm1tlm0');
      return [item.src == d.getElementById('pre1m1tlm0').src, item.src != d.getElementById('pre0m1tlm0').src,
        !!part && part.src == d.getElementById('m1_bh').src];
    },
    want: [true, true, true] },
  { name: 'bitmap bar, hover type 1', raw: { ...bitmapScheme('TestSimple'), gi2660: 1 },
    defines: ['MENU_BITMAP_TOP_LEVEL_ITEMS'], absent: ['MENU_EX_BITMAP_TOP_LEVEL_ITEMS'],
    probe: ({ bar }) => {
      const d = bar.document, item = d.getElementById('m1tlm0');
      return [item.src == d.getElementById('pre1m1tlm0').src, item.src != d.getElementById('pre0m1tlm0').src];
    },
    want: [true, true] },
  { name: 'reversed pop-ups', raw: { gi2760: 1 }, defines: ['MENU_ENABLE_REVERSED_POPUPS'],
    edit: (w) => { w.document.body.style.paddingTop = '400px'; },
    probe: ({ popup, top, box }) => box(popup).bottom <= box(top(0)).top + 0.5, want: true },
  { name: 'vertical bar', raw: {}, mode: 'vertical', defines: ['MENU_VERTICAL'],
    probe: ({ popup, top, box }) => box(popup).left >= box(top(0)).right - 0.5, want: true },
  { name: 'frameset with the pop-ups in the content frame', raw: { gs2700: 'menu', gs2532: 'content' },
    defines: ['MENU_SEPARATE_FRAME'], bar: 'menu', popups: 'content',
    probe: ({ popup, item }) => [popup.ownerDocument.defaultView.name, item(1).href],
    want: ['content', 'http://www.example.org/laptops'] },
  { name: 'frameset with the pop-ups in the menu frame', raw: { gs2700: 'menu', gs2532: 'menu' }, mode: 'vertical',
    absent: ['MENU_SEPARATE_FRAME'], bar: 'menu', popups: 'menu',
    probe: ({ w, popup, box }) => [popup.ownerDocument.defaultView.name, box(popup).right <= w.innerWidth],
    want: ['menu', true] },
  // The page shown lies under the first item, which stays marked when the
  // visitor goes on to the next.
  { name: 'URL synchronisation', raw: { gi2652: 1 }, defines: ['MENU_SYNCHRONIZATION'],
    rewrite: [['http://www.example.org/tablets', 'index.html']],
    action: (page, how) => (how == 'mouse' ? page.hover('#m1tlm1') : page.press('ArrowRight')),
    probe: ({ top, css }) => [top(0).getAttribute('aria-current'), css(top(0)).color == css(top(1)).color,
      css(top(0)).color != css(top(2)).color],
    want: ['page', true, true] },
  { name: 'underlined pop-up items', raw: { gi2984: 1 }, defines: ['MENU_POPUP_UNDERLINE_ITEMS'],
    probe: ({ item, css }) => [css(item(1)).textDecorationLine, css(item(2)).textDecorationLine],
    want: ['underline', 'underline'] },
  { name: 'extra background colours', raw: { gs2988: '#010203,#040506', gs2992: '#070809' },
    defines: ['MENU_MULTIPLE_BACKGROUNDS'],
    probe: ({ rows, css }) => rows.slice(0, 3).map((r) => css(r).backgroundColor),
    want: ['rgb(7, 8, 9)', 'rgb(4, 5, 6)', 'rgb(1, 2, 3)'] },
  { name: 'bold on hover', raw: { gi2996: 1 }, defines: ['MENU_BOLD_ON_HOVER'],
    probe: ({ item, top, css }) => [css(item(1)).fontWeight, css(item(2)).fontWeight, css(top(0)).fontWeight],
    want: ['700', '400', '700'] },
  { name: 'bar kept in sight when the page scrolls', raw: { gi3044: 1, gi3048: 5 }, defines: ['MENU_KEEP_VISIBLE'],
    edit: (w) => { w.document.body.appendChild(w.document.createElement('div')).style.height = '3000px'; },
    action: (page) => page.evaluate(() => window.scrollTo(0, 300)),
    probe: ({ w, popup, top, box }) => {
      return [Math.round(box(w.document.getElementById('menubar_m1')).top),
        box(popup).top >= box(top(0)).bottom - 0.5 && box(popup).top < 200];
    },
    want: [5, true] },
  { name: 'pop-ups kept on top', raw: { gi3092: 1 }, defines: ['FIX_IE_SELECT_BUG'],
    probe: ({ popup, box }) => {
      const f = popup.previousElementSibling;
      const [a, b] = [box(f), box(popup)];
      return [f.tagName, /twsblank\.htm$/.test(f.src),
        [a.left - b.left, a.top - b.top, a.width - b.width, a.height - b.height]];
    },
    want: ['IFRAME', true, [0, 0, 0, 0]] },
  { name: 'icons in an icon column', raw: { gi3104: 40 }, icons: true, defines: ['SHOW_ICONS'],
    probe: ({ item, box }) => box(item(1).querySelector('bdi')).left - box(item(1)).left >= 40, want: true },
  { name: 'sounds', raw: { gs3108: sound, gs3112: sound, gs3116: sound }, defines: ['PLAY_SOUNDS'], edit: sounds,
    probe: ({ w }) => [w.document.getElementById('sndMnu3').tagName, w.testPlays.includes('sndMnu3')],
    want: ['AUDIO', true] },
];

// Runs first in the page: notes every read of styles or layout until the
// first frame after the page's content is in, which the runtime's work after
// the first paint waits for.
function watchReads() {
  const reads = window.testReads = [];
  let painted = false;
  document.addEventListener('DOMContentLoaded', () => {
    requestAnimationFrame(() => { painted = true; });
  });
  const note = (name) => { if (!painted) reads.push(name); };
  const getComputedStyle = window.getComputedStyle;
  window.getComputedStyle = function (...args) { note('getComputedStyle'); return getComputedStyle.apply(this, args); };
  for (const [proto, names] of [[Element.prototype, ['getBoundingClientRect', 'getClientRects']]]) {
    for (const name of names) {
      const fn = proto[name];
      proto[name] = function (...args) { note(name); return fn.apply(this, args); };
    }
  }
  for (const [proto, names] of [[HTMLElement.prototype, ['offsetWidth', 'offsetHeight', 'offsetTop', 'offsetLeft']],
    [Element.prototype, ['clientWidth', 'clientHeight', 'scrollWidth', 'scrollHeight']]]) {
    for (const name of names) {
      const { get } = Object.getOwnPropertyDescriptor(proto, name);
      Object.defineProperty(proto, name, { get() { note(name); return get.call(this); }, configurable: true });
    }
  }
}

// The bar shows in its own look at once, and what the runtime measures or
// reads of the page's styles waits until the page has painted: a read
// before that makes the engine work out styles or layout early, and late.
for (const row of [{ name: 'the default menu', raw: {} }, rows.find((r) => r.name == 'URL synchronisation')]) {
  test(`nothing reads styles or layout before the page first paints: ${row.name} (${engine})`, async () => {
    const { path } = generate(row);
    const file = join(workFolder(), path);
    writeFileSync(file, readFileSync(file, 'latin1').replace('<head>', `<head>\n<script>(${watchReads})();</script>`),
      'latin1');
    const page = await session.newPage();
    try {
      await page.goto(session.url(path));
      await page.waitFor(() => window.docLoaded === true && document.querySelector('[role="menubar"]') !== null);
      assert.deepEqual(await page.evaluate(() => window.testReads), []);
      assert.deepEqual(await page.errors(), [], 'no page errors');
    } finally {
      await page.close();
    }
  });
}

for (const row of rows) {
  test(`${row.name} works in its menu's copy of the runtime (${engine})`, async () => {
    const { path, features } = generate(row);
    assert.ok(features, 'the runtime was copied through the optimiser');
    for (const name of row.defines || []) assert.ok(features.includes(name), `${name} kept: ${features}`);
    for (const name of row.absent || []) assert.ok(!features.includes(name), `${name} dropped: ${features}`);
    const page = await session.newPage();
    const barWindow = row.bar ? `window.frames[${JSON.stringify(row.bar)}]` : 'window';
    const load = async () => {
      await page.move(1000, 760);
      await page.goto(session.url(path));
      await page.waitFor((w) => (0, eval)(w).docLoaded === true, barWindow);
      if (row.edit) await page.evaluate((s, w) => (0, eval)(`(${s})`)((0, eval)(w)), String(row.edit), barWindow);
    };
    try {
      // By mouse: onto the first top-level item, then down onto the pop-up's first row.
      await load();
      await page.hover({ frame: row.bar || null, selector: '#m1tlm0' });
      await shown(page, row);
      const item = await page.box({ frame: row.bar || null, selector: '#m1tlm0' });
      const first = await page.evaluate((s) => (0, eval)(s), inPage(`function (p) {
        var r = p.box(p.rows[0]), f = p.w.frameElement ? p.box(p.w.frameElement) : {left: 0, top: 0};
        return {x: f.left + r.left + Math.min(r.width / 2, 20), y: f.top + r.top + r.height / 2};
      }`, row.popups, row.bar));
      await page.move(item.x + item.width / 2, first.y);
      await page.move(first.x, first.y);
      await onFirstRow(page, row, 'mouse');
      if (row.action) await row.action(page, 'mouse');
      await expectProbe(page, row, 'mouse');
      assert.deepEqual(await page.errors(), [], 'no page errors');

      // By keyboard: the first top-level item focused, Enter.
      await load();
      await page.evaluate((w) => {
        const win = (0, eval)(w);
        win.focus();
        win.document.querySelector('.kvmi[tabindex="0"]').focus();
      }, barWindow);
      await page.press('Enter');
      await shown(page, row);
      await onFirstRow(page, row, 'keyboard');
      if (row.action) await row.action(page, 'keyboard');
      await expectProbe(page, row, 'keyboard');
      assert.deepEqual(await page.errors(), [], 'no page errors');
    } finally {
      await page.move(1000, 760);
      await page.close();
    }
  });
}
