// The drop-down menu as its visitors bring it: items without links,
// a finger on a phone, short and narrow windows, right-to-left pages, the
// keyboard and screen readers, skins whose colours are close, and pop-ups of
// ten thousand items. The menu has separators, folders with and without a
// link of their own and an item that is only text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, relative, sep } from 'node:path';
import { engine, launchBrowser, programWithBitmapSchemes, workFolder } from './lib/browser.mjs';

const site = 'http://www.example.org/';
const menu = `Products
  Laptops -> ${site}laptops
  -
  Desktops
    Towers -> ${site}towers
    Minis
      Cubes -> ${site}cubes
  Only text
  Dealers! -> ${site}dealers
Services -> ${site}services
  Repair -> ${site}repair
  Rentals -> ${site}rentals
    Bikes -> ${site}bikes
Contact -> ${site}contact
`;

let session;
let program;
let items;
before(async () => {
  session = await launchBrowser();
  program = programWithBitmapSchemes();
  items = join(workFolder(), 'menu.txt');
  writeFileSync(items, menu);
});
after(async () => { if (session) await session.close(); });

// Generates the menu with the given "Raw" keys; `dir` puts the page ("page")
// or a division around the menu ("container") right to left, or makes it a
// page for phones ("phone": as wide as the screen). Returns the page's path
// below the served folder.
function generate(raw = {}, mode = '', dir = '') {
  const folder = mkdtempSync(join(workFolder(), 'page-'));
  const ini = join(folder, 'handover.ini');
  writeFileSync(ini, `[Raw]\r\n${Object.entries(raw).map(([k, v]) => `${k}=${v}\r\n`).join('')}`);
  const args = [folder, ...(mode ? [mode] : []), `ini=${ini}`, `program=${program}`, `items=${items}`];
  const env = { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' };
  const page = execFileSync(process.env.SAMPLE_MENU_PAGE, args, { encoding: 'utf8', env }).trim();
  if (dir) {
    const text = readFileSync(page, 'latin1');
    const changed = {
      page: () => text.replace(/<html([^>]*)>/i, '<html$1 dir="rtl">'),
      container: () => text.replace(/<body([^>]*)>/i, '<body$1><div dir="rtl">').replace(/<\/body>/i, '</div></body>'),
      phone: () => text.replace(/<head([^>]*)>/i, '<head$1><meta name="viewport" content="width=device-width" />'),
    }[dir]();
    assert.notEqual(changed, text);
    writeFileSync(page, changed, 'latin1');
  }
  return relative(workFolder(), page).split(sep).join('/');
}

const bitmapScheme = { gi2004: 1, gs2000: 'TestBar' };

// Runs in the page: the shown pop-ups, in opening order, with their texts and
// boxes, whether each lies inside the window, and whether it covers the bar
// or the element it opened from.
const shownPopups = () => {
  const box = (el) => el.getBoundingClientRect();
  const meets = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 &&
    b.top < a.bottom - 0.5;
  const bar = document.getElementById('m1mainKVMenu2') ||
    document.querySelector('#m1tl img') || document.querySelector('[role="menubar"]');
  return Array.from(document.querySelectorAll('div[id^="kvpop_"]'))
    .filter((p) => p.offsetHeight > 0 && getComputedStyle(p).visibility !== 'hidden')
    .sort((a, b) => +a.style.zIndex - +b.style.zIndex)
    .map((p) => {
      const r = box(p);
      const opener = document.querySelector(`[aria-expanded="true"][data-test-opens="${p.id}"]`);
      return {
        id: p.id,
        texts: Array.from(p.querySelectorAll('[data-pos]')).map((c) => c.textContent.trim()),
        box: [r.left, r.top, r.right, r.bottom],
        inside: r.left >= -0.5 && r.top >= -0.5 && r.right <= document.documentElement.clientWidth + 0.5 &&
          r.bottom <= innerHeight + 0.5,
        coversBar: !!bar && meets(r, box(bar)),
        coversOpener: !!opener && meets(r, box(opener)),
      };
    });
};

// The shown pop-ups once there are `count` of them. Each folder is marked
// with the pop-up it opens, so that the list can tell whether it is covered.
async function popups(page, count) {
  return page.waitFor((source, n) => {
    for (const p of document.querySelectorAll('div[id^="kvpop_"]')) {
      for (const c of p.querySelectorAll('[data-pos] [aria-haspopup]')) {
        c.setAttribute('data-test-opens', `${p.id}_${c.parentNode.getAttribute('data-pos')}`);
      }
    }
    for (const [i, c] of document.querySelectorAll('[role="menubar"] [aria-haspopup], area[aria-haspopup]').entries()) {
      c.setAttribute('data-test-opens', `kvpop_m1mn${i + 1}`);
    }
    const list = (0, eval)(`(${source})`)();
    return list.length === n ? list : null;
  }, String(shownPopups), count).catch(async (e) => {
    // Says what was shown instead, so that a failure on a busy machine can be read.
    const shown = await page.evaluate(shownPopups).catch(() => 'nothing: the page did not answer');
    throw new Error(`${count} pop-up(s) were awaited; shown: ${JSON.stringify(shown)}`, { cause: e });
  });
}

// Marks the row whose text is `text` in the last shown pop-up with the id
// "test-mark" and returns its selector.
async function rowOf(page, text) {
  const found = await page.waitFor((t) => {
    const shown = Array.from(document.querySelectorAll('div[id^="kvpop_"]'))
      .filter((p) => p.offsetHeight > 0 && getComputedStyle(p).visibility !== 'hidden')
      .sort((a, b) => +a.style.zIndex - +b.style.zIndex);
    const cell = shown.length && Array.from(shown[shown.length - 1].querySelectorAll('[data-pos]'))
      .find((c) => c.textContent.trim() === t);
    if (!cell) return false;
    for (const old of document.querySelectorAll('#test-mark')) old.removeAttribute('id');
    cell.id = 'test-mark';
    return true;
  }, text);
  assert.ok(found, `no row "${text}"`);
  return '#test-mark';
}

const focused = () => {
  const el = document.activeElement;
  return el ? (el.getAttribute('aria-label') || el.textContent).trim() : null;
};

async function focusIs(page, text) {
  return page.waitFor((t) => {
    const el = document.activeElement;
    return el && (el.getAttribute('aria-label') || el.textContent).trim() === t;
  }, text);
}

const closeAll = (page) => page.evaluate(() => window.exM(window.m1, 'none', '', undefined));

test(`items without a link: a folder opens, "-" is a separator, a text is only text (${engine})`, async () => {
  const page = await session.newPage();
  try {
    const path = generate();
    await page.goto(session.url(path));
    const here = await page.url();
    await page.hover('#m1tlm0');
    let shown = await popups(page, 1);
    assert.deepEqual(shown[0].texts, ['Laptops', 'Desktops', 'Only text', 'Dealers!']);
    const rows = await page.evaluate(() => {
      const popup = document.getElementById('kvpop_m1mn1');
      const item = (t) => Array.from(popup.querySelectorAll('[data-pos]')).find((c) => c.textContent.trim() === t)
        .lastChild;
      const line = popup.querySelector('[role="separator"]');
      // Something is drawn in the separator: a part of it with a colour.
      const drawn = [line, ...line.querySelectorAll('*')].some((el) => {
        const s = getComputedStyle(el);
        return el.getBoundingClientRect().height >= 1 && s.opacity !== '0' &&
          !/rgba\(.*, 0\)|transparent/.test(s.backgroundColor) && s.backgroundColor !== '';
      });
      const shape = (el) => [el.tagName, el.getAttribute('href'), el.getAttribute('aria-haspopup'),
        el.getAttribute('aria-disabled')];
      return { separator: [line.getBoundingClientRect().height, line.hasAttribute('tabindex'), drawn],
        folder: shape(item('Desktops')), text: shape(item('Only text')), link: shape(item('Laptops')) };
    });
    assert.deepEqual(rows.separator, [10, false, true]);
    assert.deepEqual(rows.folder, ['SPAN', null, 'true', null]);
    assert.deepEqual(rows.text, ['SPAN', null, null, 'true']);
    assert.deepEqual(rows.link, ['A', `${site}laptops`, null, null]);

    // A click on the folder opens it and goes nowhere; one on the text does nothing.
    await page.click(await rowOf(page, 'Desktops'));
    shown = await popups(page, 2);
    assert.deepEqual(shown[1].texts, ['Towers', 'Minis']);
    await page.click('#kvpop_m1mn1 [data-pos="4"]');
    await popups(page, 1);
    assert.equal(await page.url(), here);

    // The keyboard passes over the separator, and Enter on the text stays.
    await page.evaluate(() => document.querySelector('#kvpop_m1mn1 [data-pos="1"] a').focus());
    await page.press('ArrowDown');
    await focusIs(page, 'Desktops');
    await page.press('ArrowDown');
    await focusIs(page, 'Only text');
    await page.press('Enter');
    await popups(page, 1);
    assert.equal(await page.url(), here);
    assert.deepEqual(await page.errors(), []);
  } finally {
    await page.close();
  }
});

test(`a finger opens folders at every level, follows a folder's own link at the second tap, and a tap outside closes (${engine})`, async () => {
  const page = await session.newPage();
  try {
    // A phone; the menu opens on hover and closes when the pointer leaves.
    await page.setViewport(390, 844, true);
    const path = generate({}, '', 'phone');
    await page.goto(session.url(path));
    const here = await page.url();
    await page.tap('#m1tlm0a');
    assert.deepEqual((await popups(page, 1))[0].texts, ['Laptops', 'Desktops', 'Only text', 'Dealers!']);
    await page.tap(await rowOf(page, 'Desktops'));
    await popups(page, 2);
    await page.tap(await rowOf(page, 'Minis'));
    const shown = await popups(page, 3);
    assert.deepEqual(shown[2].texts, ['Cubes']);
    assert.equal(await page.url(), here);
    // A tap beside the menu closes it, though it opened on hover.
    await page.tap({ x: 380, y: 830 });
    await popups(page, 0);

    // A folder with a link of its own: the first tap opens, the second follows.
    await page.tap('#m1tlm1a');
    await popups(page, 1);
    await page.tap(await rowOf(page, 'Rentals'));
    assert.deepEqual((await popups(page, 2))[1].texts, ['Bikes']);
    assert.equal(await page.url(), here);
    await page.tap('#test-mark');
    await page.waitForUrl(`${site}rentals`);

    await page.goto(session.url(path));
    await page.tap('#m1tlm1a');
    await popups(page, 1);
    await page.tap('#m1tlm1a');
    await page.waitForUrl(`${site}services`);
    assert.deepEqual(await page.errors(), []);
  } finally {
    await page.setViewport(1024, 768);
    await page.close();
  }
});

test(`a mouse taken up after a finger opens a pop-up at its first entry onto an item (${engine})`, async () => {
  const page = await session.newPage();
  try {
    // A touch screen with a mouse beside it.
    await page.setViewport(1024, 768, true);
    await page.goto(session.url(generate()));
    await page.tap({ x: 900, y: 700 });
    // The mouse's first move goes straight onto the item (in WebKit in one
    // event, which enters the item before it says what pointer it is).
    await page.hover('#m1tlm1');
    assert.deepEqual((await popups(page, 1))[0].texts, ['Repair', 'Rentals']);
    assert.deepEqual(await page.errors(), []);
  } finally {
    await page.setViewport(1024, 768);
    await page.close();
  }
});

// Each case: the window, the bar's form, what is added before the pop-ups
// open, and the folders opened by taps (the first on the bar).
const clear = [
  { name: 'a pop-up taller than the window below a horizontal bar', size: [480, 400], mode: '',
    prepare: () => { for (let i = 0; i < 60; i += 1) window.m1mn1.push(`Extra ${i}`, 'extra.htm', 0, '', ''); },
    open: ['#m1tlm0a'], scrolls: true },
  { name: 'sub-menus of a narrow window', size: [360, 640], mode: '',
    prepare: () => { window.m1.v02 = Math.ceil(innerWidth * 0.55); },
    open: ['#m1tlm0a', 'Desktops', 'Minis'] },
  { name: 'a vertical bar of a narrow window', size: [360, 640], mode: 'vertical',
    // No room beside the bar.
    prepare: () => {
      const bar = document.getElementById('m1mainKVMenu2').getBoundingClientRect();
      window.m1.v02 = Math.min(innerWidth - 8, Math.ceil(innerWidth - bar.right + 20));
    },
    open: ['#m1tlm0a', 'Desktops'] },
  { name: 'a pop-up taller than the room below a bar at the foot', size: [480, 400], mode: '',
    prepare: () => {
      const room = document.createElement('div');
      room.style.height = `${innerHeight - 120}px`;
      document.body.insertBefore(room, document.body.firstChild);
      for (let i = 0; i < 60; i += 1) window.m1mn1.push(`Extra ${i}`, 'extra.htm', 0, '', '');
    },
    open: ['#m1tlm0a'], scrolls: true },
];
for (const c of clear) {
  test(`pop-ups keep clear of their bar and their item: ${c.name} (${engine})`, async () => {
    const page = await session.newPage();
    try {
      await page.setViewport(c.size[0], c.size[1], true);
      await page.goto(session.url(generate({}, c.mode, 'phone')));
      await page.evaluate(c.prepare);
      let shown;
      for (const [i, what] of c.open.entries()) {
        await page.tap(i === 0 ? what : await rowOf(page, what));
        shown = await popups(page, i + 1);
      }
      for (const p of shown) {
        assert.ok(p.inside, `${p.id} lies inside the window: ${p.box}`);
        assert.ok(!p.coversBar, `${p.id} leaves the bar free: ${p.box}`);
        assert.ok(!p.coversOpener, `${p.id} leaves its item free: ${p.box}`);
      }
      if (c.scrolls) {
        assert.ok(await page.evaluate(() => {
          const list = document.querySelector('#kvpop_m1mn1 .kvlist');
          return list.scrollHeight > list.clientHeight + 1;
        }), 'the long pop-up scrolls');
      }
      assert.deepEqual(await page.errors(), []);
    } finally {
      await page.setViewport(1024, 768);
      await page.close();
    }
  });
}

// Runs in the page: how an arrow is turned (left, right, up or down).
const arrowWay = (selector) => {
  const arrow = document.querySelector(selector);
  const m = new DOMMatrix(getComputedStyle(arrow).transform === 'none' ? '' : getComputedStyle(arrow).transform);
  // The arrow of the pictures points right; the matrix turns (1, 0).
  const x = Math.round(m.a);
  const y = Math.round(m.b);
  return x === 1 ? 'right' : x === -1 ? 'left' : y === 1 ? 'down' : 'up';
};

const rightToLeft = [
  { dir: 'page', mode: '' },
  { dir: 'container', mode: '' },
  { dir: 'page', mode: 'vertical' },
];
for (const c of rightToLeft) {
  test(`a right-to-left ${c.dir === 'page' ? 'page' : 'container'} mirrors the ${c.mode || 'horizontal'} menu (${engine})`, async () => {
    const page = await session.newPage();
    try {
      await page.goto(session.url(generate({}, c.mode, c.dir)));
      await page.evaluate(() => document.getElementById('m1tlm0a').focus());
      const [next, back] = c.mode ? ['ArrowDown', 'ArrowUp'] : ['ArrowLeft', 'ArrowRight'];
      await page.press(next);
      await focusIs(page, 'Services');
      await page.press(back);
      await focusIs(page, 'Products');
      // The key that goes deeper points left: into the bar's pop-up of a
      // vertical bar, into a folder's pop-up everywhere.
      await page.press(c.mode ? 'ArrowLeft' : 'ArrowDown');
      await popups(page, 1);
      await focusIs(page, 'Laptops');
      await page.press('ArrowDown');
      await page.press('ArrowLeft');
      await popups(page, 2);
      await focusIs(page, 'Towers');
      const at = await page.evaluate((way) => {
        const box = (id) => {
          const r = document.getElementById(id).getBoundingClientRect();
          return { left: r.left, right: r.right };
        };
        return { item: box('m1tlm0'), first: box('kvpop_m1mn1'), nested: box('kvpop_m1mn1_3'),
          barArrow: (0, eval)(`(${way})`)('#m1tlm0 .kvarrow'),
          rowArrow: (0, eval)(`(${way})`)('#kvpop_m1mn1 [data-pos="3"] .kvarrow') };
      }, String(arrowWay));
      if (c.mode) {
        assert.ok(at.first.right <= at.item.left + 0.5, `the pop-up opens left of its item: ${JSON.stringify(at)}`);
        assert.equal(at.barArrow, 'left');
      } else {
        assert.ok(Math.abs(at.first.right - at.item.right) < 1.5, `aligned with its item's right: ${JSON.stringify(at)}`);
        assert.equal(at.barArrow, 'down');
      }
      assert.ok(at.nested.right <= at.first.left + 0.5, `the nested pop-up opens to the left: ${JSON.stringify(at)}`);
      assert.equal(at.rowArrow, 'left');
      // A left-to-right caption keeps its own order on the right-to-left
      // page: its final mark ends it on the right.
      const order = await page.evaluate(() => {
        const row = Array.from(document.querySelectorAll('#kvpop_m1mn1 .kvmi'))
          .find((el) => el.textContent.trim() === 'Dealers!');
        const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
        let node;
        while ((node = walker.nextNode()) && !node.data.includes('Dealers'));
        const at = (i) => {
          const range = document.createRange();
          range.setStart(node, i);
          range.setEnd(node, i + 1);
          return range.getBoundingClientRect().left;
        };
        const start = node.data.indexOf('D');
        return { first: at(start), last: at(node.data.lastIndexOf('!')) };
      });
      assert.ok(order.last > order.first, `the caption reads left to right: ${JSON.stringify(order)}`);
      await page.press('ArrowRight');
      await popups(page, 1);
      await focusIs(page, 'Desktops');
      assert.deepEqual(await page.errors(), []);
    } finally {
      await page.close();
    }
  });
}

test(`type-ahead finds items by their first letter in the bar and in the pop-ups (${engine})`, async () => {
  const page = await session.newPage();
  try {
    await page.goto(session.url(generate()));
    await page.evaluate(() => document.getElementById('m1tlm0a').focus());
    await page.press('c');
    await focusIs(page, 'Contact');
    await page.press('s');
    await focusIs(page, 'Services');
    await page.press('p');
    await focusIs(page, 'Products');
    await page.press('Enter');
    await popups(page, 1);
    // The same letter again goes on to the next item that starts with it.
    for (const want of ['Desktops', 'Dealers!', 'Desktops']) {
      await page.press('d');
      await focusIs(page, want);
    }
    await page.press('x');
    await focusIs(page, 'Desktops');
    assert.deepEqual(await page.errors(), []);
  } finally {
    await page.close();
  }
});

// Runs in the page: whether the focused element's focus ring lies around
// the text of its caption rather than across it.
const ringAroundCaption = () => {
  let ringed = document.activeElement;
  // A pop-up row draws the ring of the item it holds.
  const row = ringed.closest('[data-pos]');
  if (row) ringed = row;
  const s = getComputedStyle(ringed);
  const width = parseFloat(s.outlineWidth) || 0;
  const offset = parseFloat(s.outlineOffset) || 0;
  if (s.outlineStyle === 'none' || width === 0) return 'no ring';
  const r = ringed.getBoundingClientRect();
  const inner = { left: r.left - offset, top: r.top - offset, right: r.right + offset, bottom: r.bottom + offset };
  const range = document.createRange();
  range.selectNodeContents(document.activeElement);
  const t = range.getBoundingClientRect();
  const inside = t.left >= inner.left - 0.5 && t.right <= inner.right + 0.5 && t.top >= inner.top - 0.5 &&
    t.bottom <= inner.bottom + 0.5;
  return inside ? 'around' : `across: ring ${JSON.stringify(inner)}, text ${JSON.stringify(t)}`;
};

test(`the focus ring lies around the caption of bar items and pop-up rows (${engine})`, async () => {
  const page = await session.newPage();
  try {
    await page.goto(session.url(generate()));
    // The keyboard's focus: a key pressed on the last item of the bar.
    await page.evaluate(() => document.getElementById('m1tlm2a').focus());
    await page.press('End');
    await focusIs(page, 'Contact');
    assert.equal(await page.evaluate(ringAroundCaption), 'around');
    await page.press('Home');
    await page.press('Enter');
    await popups(page, 1);
    await focusIs(page, 'Laptops');
    assert.equal(await page.evaluate(ringAroundCaption), 'around');
  } finally {
    await page.close();
  }
});

const bitmapForms = [
  { name: 'bitmap table', raw: { ...bitmapScheme, gi2660: 1 }, item: '#m1tlm0a',
    items: () => Array.from(document.querySelectorAll('[role="menubar"] a')) },
  { name: 'image map', raw: { ...bitmapScheme, gi2660: 2 }, item: 'map[name="m1map"] area',
    items: () => Array.from(document.querySelectorAll('map[name="m1map"] area')) },
];
for (const form of bitmapForms) {
  test(`${form.name}: items are named by their captions, the arrow keys move a visible focus, axe finds no fault (${engine})`, async () => {
    const axe = readFileSync(createRequire(join(process.env.BROWSER_MODULES, 'index.js'))
      .resolve('axe-core/axe.min.js'), 'utf8');
    const page = await session.newPage();
    try {
      await page.goto(session.url(generate(form.raw)));
      const names = await page.evaluate((list) => (0, eval)(`(${list})`)().map((el) => el.getAttribute('aria-label')),
        String(form.items));
      assert.deepEqual(names, ['Products', 'Services', 'Contact']);

      await page.evaluate((selector) => document.querySelector(selector).focus(), form.item);
      await focusIs(page, 'Products');
      await page.press('ArrowRight');
      await focusIs(page, 'Services');
      await page.press('ArrowRight');
      await focusIs(page, 'Contact');
      await page.press('ArrowLeft');
      await focusIs(page, 'Services');
      // The focus shows on the picture, where the focused item is.
      const ring = await page.evaluate(() => {
        const el = document.activeElement;
        let r = el.getBoundingClientRect();
        if (el.tagName === 'AREA') {
          const img = document.querySelector('img[usemap="#m1map"]').getBoundingClientRect();
          const c = el.coords.split(',').map(Number);
          r = { left: img.left + c[0], top: img.top + c[1], right: img.left + c[2], bottom: img.top + c[3] };
          const mark = Array.from(document.querySelectorAll('body *')).find((m) => {
            const b = m.getBoundingClientRect();
            const s = getComputedStyle(m);
            return s.display !== 'none' && s.outlineStyle !== 'none' && Math.abs(b.left - r.left) < 1.5 &&
              Math.abs(b.top - r.top) < 1.5 && Math.abs(b.right - r.right) < 1.5 && Math.abs(b.bottom - r.bottom) < 1.5;
          });
          return mark ? 'shown' : `none at ${JSON.stringify(r)}`;
        }
        const s = getComputedStyle(el);
        return s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) > 0 && r.width > 0 ? 'shown' : 'none';
      });
      assert.equal(ring, 'shown');
      await page.press('Enter');
      assert.deepEqual((await popups(page, 1))[0].texts, ['Repair', 'Rentals']);

      const faults = await page.evaluate(async (source) => {
        (0, eval)(source);
        const rules = { 'document-title': { enabled: false }, 'html-has-lang': { enabled: false } };
        const result = await window.axe.run(document, { resultTypes: ['violations'], rules });
        return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
          .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
      }, axe);
      assert.deepEqual(faults, []);
      assert.deepEqual(await page.errors(), []);
    } finally {
      await page.close();
    }
  });
}

// Runs in the page: the contrast of an arrow with what lies behind it, and
// the gap between its item's caption and it.
const arrowLook = (selector) => {
  const arrow = document.querySelector(selector);
  const rgb = (text) => text.match(/[\d.]+/g).map(Number);
  const lum = (c) => {
    const f = (v) => { const x = v / 255; return x <= 0.03928 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4; };
    return 0.2126 * f(c[0]) + 0.7152 * f(c[1]) + 0.0722 * f(c[2]);
  };
  let back = null;
  for (let n = arrow.parentElement; n && !back; n = n.parentElement) {
    const c = rgb(getComputedStyle(n).backgroundColor);
    if (c.length < 4 || c[3] > 0.5) back = c;
  }
  back = back || [255, 255, 255];
  const fore = rgb(getComputedStyle(arrow).color);
  const [a, b] = [lum(fore), lum(back)];
  const item = arrow.closest('[data-pos]') || arrow.closest('td');
  const walker = document.createTreeWalker(item, NodeFilter.SHOW_TEXT);
  let text = null;
  for (let n = walker.nextNode(); n; n = walker.nextNode()) if (n.data.trim()) text = n;
  const range = document.createRange();
  range.selectNodeContents(text);
  const t = range.getBoundingClientRect();
  const r = arrow.getBoundingClientRect();
  return { contrast: (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05),
    gap: r.left >= t.right ? r.left - t.right : t.left - r.right };
};

test(`arrows stand out from their item in every state, a few pixels from the caption (${engine})`, async () => {
  const page = await session.newPage();
  try {
    await page.goto(session.url(generate()));
    // A skin whose highlight colours are close to each other.
    await page.evaluate(() => {
      window.m1.tlmHlBg = '#666666';
      window.m1.tlmHlCol = '#7a7a7a';
      window.m1.attr[5] = '#8a8a8a';
      window.m1.attr[7] = '#777777';
    });
    const look = (selector) => page.evaluate((source, s) => (0, eval)(`(${source})`)(s), String(arrowLook), selector);
    const resting = await look('#m1tlm1 .kvarrow');
    await page.hover('#m1tlm0');
    await popups(page, 1);
    const open = await look('#m1tlm0 .kvarrow');
    const row = await look('#kvpop_m1mn1 [data-pos="3"] .kvarrow');
    await page.hover(await rowOf(page, 'Desktops'));
    await popups(page, 2);
    const hovered = await look('#kvpop_m1mn1 [data-pos="3"] .kvarrow');
    for (const [state, value] of Object.entries({ resting, open, row, hovered })) {
      assert.ok(value.contrast >= 3, `${state}: ${JSON.stringify(value)}`);
      assert.ok(value.gap >= 3, `${state}: ${JSON.stringify(value)}`);
    }
    // In the bar the arrow follows its caption; in a pop-up it keeps to the edge.
    assert.ok(resting.gap <= 12 && open.gap <= 12, JSON.stringify({ resting, open }));
    assert.deepEqual(await page.errors(), []);
  } finally {
    await page.move(900, 700);
    await page.close();
  }
});

test(`the rows of a vertical bar have one height, and a bar at the window's foot points its arrows up (${engine})`, async () => {
  const page = await session.newPage();
  try {
    await page.goto(session.url(generate({}, 'vertical')));
    const heights = await page.evaluate(() => [0, 1, 2].map((i) => document.getElementById(`m1tlm${i}`)
      .getBoundingClientRect().height));
    assert.deepEqual(heights, [heights[0], heights[0], heights[0]], 'Products and Services have arrows, Contact none');

    await page.goto(session.url(generate()));
    await page.evaluate(() => {
      const room = document.createElement('div');
      room.style.height = `${innerHeight - 60}px`;
      document.body.insertBefore(room, document.body.firstChild);
    });
    await page.hover('#m1tlm0');
    const shown = await popups(page, 1);
    assert.ok(shown[0].box[3] <= (await page.box('#m1tlm0')).y + 0.5, 'the pop-up opens upwards');
    assert.equal(await page.evaluate((way) => (0, eval)(`(${way})`)('#m1tlm0 .kvarrow'), String(arrowWay)), 'up');
  } finally {
    await page.move(900, 700);
    await page.close();
  }
});

test(`a pop-up of ten thousand items opens, scrolls and walks by keyboard, and opens again as it was (${engine})`, async () => {
  const page = await session.newPage();
  try {
    await page.goto(session.url(generate()));
    await page.evaluate(() => {
      const list = window.m1mn1;
      list.length = 0;
      for (let i = 1; i < 10000; i += 1) list.push(`Item ${i}`, `item${i}.htm`, 0, '', '');
      list.push('Zebra', 'zebra.htm', 0, '', '');
    });
    await page.evaluate(() => document.getElementById('m1tlm0a').focus());
    await page.press('Enter');
    const shown = await popups(page, 1);
    assert.ok(shown[0].inside, `the pop-up lies inside the window: ${shown[0].box}`);
    // The last item, by End and by its letter, comes into sight in the list.
    const inSight = () => page.evaluate(() => {
      const list = document.querySelector('#kvpop_m1mn1 .kvlist').getBoundingClientRect();
      const r = document.activeElement.getBoundingClientRect();
      return r.top >= list.top - 0.5 && r.bottom <= list.bottom + 0.5;
    });
    await page.press('End');
    await focusIs(page, 'Zebra');
    assert.ok(await inSight(), 'End shows the last item');
    await page.press('Home');
    await focusIs(page, 'Item 1');
    await page.press('z');
    await focusIs(page, 'Zebra');
    assert.ok(await inSight(), 'its letter shows the last item');
    await page.press('ArrowDown');
    await focusIs(page, 'Item 1');
    // Every row is there once the list has been built.
    await page.waitFor(() => document.querySelectorAll('#kvpop_m1mn1 [data-pos]').length === 10000);
    await page.evaluate(() => { document.getElementById('kvpop_m1mn1').testMark = 1; });
    await page.press('Escape');
    await popups(page, 0);
    await page.press('Enter');
    await popups(page, 1);
    await focusIs(page, 'Item 1');
    assert.equal(await page.evaluate(() => document.getElementById('kvpop_m1mn1').testMark), 1,
      'the pop-up built before opens again');
    await page.evaluate(() => {
      const list = document.querySelector('#kvpop_m1mn1 .kvlist');
      list.scrollTop = list.scrollHeight;
    });
    await page.waitFor(() => {
      const list = document.querySelector('#kvpop_m1mn1 .kvlist');
      const last = list.querySelector('[data-pos="10000"]').getBoundingClientRect();
      const box = list.getBoundingClientRect();
      return last.height > 0 && last.bottom <= box.bottom + 0.5 && last.top >= box.top - 0.5;
    });
    assert.deepEqual(await page.errors(), []);
  } finally {
    await page.close();
  }
});
