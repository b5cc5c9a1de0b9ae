// Every top-level form of the drop-down menu, generated from the sample menu
// with hand-over "Raw" keys and driven by mouse and by keyboard: pop-ups open
// inside the window, nested pop-ups open from their folder, links go where
// they should, and the bar and pop-ups have the roles of a menu bar.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, relative, sep } from 'node:path';
import { engine, launchBrowser, programWithBitmapSchemes, silentSoundFile, workFolder } from './lib/browser.mjs';

let session;
let program;
before(async () => {
  session = await launchBrowser();
  program = programWithBitmapSchemes();
});
after(async () => { if (session) await session.close(); });

// Generates the sample menu with the given "Raw" keys, into a page of the
// given name, with the given properties on every item; returns the page's
// path below the served folder.
function generate(raw, mode = '', name = 'index.html', properties = {}) {
  const folder = mkdtempSync(join(workFolder(), 'page-'));
  const ini = join(folder, 'handover.ini');
  writeFileSync(ini, `[Raw]\r\n${Object.entries(raw).map(([k, v]) => `${k}=${v}\r\n`).join('')}`);
  const args = [folder, ...(mode ? [mode] : []), `ini=${ini}`, `program=${program}`, `name=${name}`,
    ...Object.entries(properties).map(([k, v]) => `property=${k}=${v}`)];
  // The image plug-in's font libraries keep their caches to the end of the
  // process; that is not what these tests look at.
  const env = { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' };
  const page = execFileSync(process.env.SAMPLE_MENU_PAGE, args, { encoding: 'utf8', env }).trim();
  return relative(workFolder(), page).split(sep).join('/');
}

const bitmapScheme = { gi2004: 1, gs2000: 'TestBar' };
// Each form: its "Raw" keys, the frame of the bar, of the pop-ups and of the
// pages the links open (null: the page itself; links: the pop-ups' frame
// unless named), and the element of the first top-level item.
const forms = [
  { name: 'HTML bar, horizontal', raw: {}, item: '#m1tlm0a' },
  { name: 'HTML bar, vertical', raw: {}, mode: 'vertical', item: '#m1tlm0a' },
  { name: 'bitmap table with hover pictures', raw: { ...bitmapScheme, gi2660: 1 }, item: '#m1tlm0a' },
  { name: 'bitmap image map', raw: { ...bitmapScheme, gi2660: 2 }, item: 'map[name="m1map"] area' },
  { name: 'HTML bar kept in sight', raw: { gi3044: 1, gi3048: 5 }, item: '#m1tlm0a' },
  { name: 'bar built by the page script', raw: { gi2964: 1 }, item: '#m1tlm0a' },
  { name: 'frameset', raw: { gs2700: 'menu', gs2532: 'content' }, item: '#m1tlm0a', bar: 'menu', popups: 'content' },
  // The frameset page names the frame beside the menu's "contentFrame".
  { name: 'frameset with the pop-ups in the menu frame', raw: { gs2700: 'menu', gs2532: 'menu' }, mode: 'vertical',
    item: '#m1tlm0a', bar: 'menu', popups: 'menu', links: 'contentFrame' },
];

// Runs in the window of `frame` (or the page): the named element's centre in
// the top window, whether it is shown, and its text.
const look = (frame, selector) => `(function () {
  var w = window, dx = 0, dy = 0;
  if (${JSON.stringify(frame)}) {
    var f = document.querySelector('frame[name=${JSON.stringify(frame || '')}]');
    var fr = f.getBoundingClientRect();
    dx = fr.left; dy = fr.top; w = f.contentWindow;
  }
  var el = w.document.querySelector(${JSON.stringify(selector)});
  if (!el) return null;
  var r = el.getBoundingClientRect();
  if (el.tagName == 'AREA') {
    var img = w.document.querySelector('img[usemap="#' + el.parentNode.getAttribute('name') + '"]');
    var c = el.coords.split(','), ir = img.getBoundingClientRect();
    r = {left: ir.left + +c[0], top: ir.top + +c[1], width: c[2] - c[0], height: c[3] - c[1]};
  }
  return {x: dx + r.left + r.width / 2, y: dy + r.top + r.height / 2};
})()`;

// Moves the pointer to the element; with `sideways`, first along its row, as
// a visitor goes from a folder into its pop-up without crossing other items.
let pointer = { x: 0, y: 0 };
async function pointAt(page, frame, selector, sideways = false) {
  const spot = await page.evaluate((source) => (0, eval)(source), look(frame, selector));
  assert.ok(spot, `no ${selector}`);
  if (sideways) await page.move(spot.x, pointer.y);
  await page.move(spot.x, spot.y);
  pointer = spot;
}

// The shown pop-ups of the popups' window: their texts, whether each lies
// inside the window, and which element has the focus.
const popups = (frame) => `(function () {
  var w = ${JSON.stringify(frame)} ? window.frames[${JSON.stringify(frame || '')}] : window;
  var shown = Array.prototype.filter.call(w.document.querySelectorAll('div[id^="kvpop_"]'), function (p) {
    return p.offsetHeight > 0 && w.getComputedStyle(p).visibility != 'hidden';
  });
  return shown.map(function (p) {
    var r = p.getBoundingClientRect();
    return {
      id: p.id, role: p.getAttribute('role'),
      texts: Array.prototype.map.call(p.querySelectorAll('[data-pos]'), function (c) { return c.textContent.trim(); }),
      box: [r.left, r.top, r.right, r.bottom, w.document.documentElement.clientWidth, w.innerHeight],
      inside: r.left >= 0 && r.top >= 0 && r.right <= w.document.documentElement.clientWidth + 0.5 &&
        r.bottom <= w.innerHeight + 0.5
    };
  });
})()`;

async function waitForPopups(page, frame, count) {
  return page.waitFor((source, n) => {
    const list = (0, eval)(source);
    return list.length === n ? list : null;
  }, popups(frame), count);
}

// The text and attributes of the focused element, looking into frames.
const focused = () => {
  let d = document;
  while (d.activeElement && /^I?FRAME$/.test(d.activeElement.tagName)) d = d.activeElement.contentDocument;
  const el = d.activeElement;
  return el ? { text: el.textContent.trim(), id: el.id, expanded: el.getAttribute('aria-expanded') } : null;
};

// Hovers the item whose text is `text` in the last shown pop-up.
async function hoverItem(page, frame, text) {
  const marked = await page.evaluate((f, t) => {
    const w = f ? window.frames[f] : window;
    const shown = Array.from(w.document.querySelectorAll('div[id^="kvpop_"]'))
      .filter((p) => p.offsetHeight > 0 && w.getComputedStyle(p).visibility !== 'hidden');
    const cell = Array.from(shown[shown.length - 1].querySelectorAll('[data-pos]'))
      .find((c) => c.textContent.trim() === t);
    if (!cell) return false;
    cell.id = 'test-mark';
    return true;
  }, frame, text);
  assert.ok(marked, `no item "${text}"`);
  await pointAt(page, frame, '#test-mark', true);
}

// Where a link took the page: the URL of the top page, or of the content frame.
async function arrived(page, frame) {
  if (!frame) {
    await page.waitForUrl('http://www.gnu.org/');
    return;
  }
  // The content frame left the served site; the menu frame stays.
  await page.waitFor((f) => {
    try {
      return window.frames[f].location.host !== location.host;
    } catch {
      return true;
    }
  }, frame);
  assert.ok(await page.evaluate(() => !!window.frames.menu.document.getElementById('m1tlm0')));
}

for (const form of forms) {
  test(`${form.name}: mouse (${engine})`, async () => {
    const page = await session.newPage();
    try {
      await page.goto(session.url(generate(form.raw, form.mode)));
      if (form.raw.gi3044) {
        // The bar stays in sight when the page scrolls.
        await page.evaluate(() => { document.body.style.height = '3000px'; window.scrollTo(0, 1200); });
        await page.waitFor(() => Math.abs(document.getElementById('menubar_m1').getBoundingClientRect().top - 5) < 1);
      }
      await pointAt(page, form.bar, form.item);
      let shown = await waitForPopups(page, form.popups, 1);
      assert.deepEqual(shown[0].texts, ['Item', 'Subfolder']);
      assert.equal(shown[0].role, 'menu');
      assert.ok(shown[0].inside, 'the pop-up lies inside the window');
      if (form.raw.gi2660 === 1) {
        // The item and the parts beside it show their hover pictures, and the
        // pop-up lies on the scheme's backgrounds.
        const pictures = await page.evaluate(() => [document.getElementById('m1tlm0').src,
          document.getElementById('lm1tlm0').src, document.getElementById('lm1tlm1').src,
          getComputedStyle(document.querySelector('#kvpop_m1mn1 .kvlist')).backgroundImage]);
        assert.match(pictures[0], /_i0h\.png$/);
        assert.match(pictures[1], /_bh\.png$/);
        assert.match(pictures[2], /_slh\.png$/);
        assert.match(pictures[3], /bg5\.png/);
      }

      await hoverItem(page, form.popups, 'Subfolder');
      shown = await waitForPopups(page, form.popups, 2);
      assert.deepEqual(shown[1].texts, ['Item opened in a new window']);
      assert.ok(shown[1].inside, 'the nested pop-up lies inside the window');

      // Leaving the menu closes it, and the bar's pictures come back.
      await page.move(900, 700);
      await waitForPopups(page, form.popups, 0);
      if (form.raw.gi2660 === 1) {
        assert.match(await page.evaluate(() => document.getElementById('m1tlm0').src), /_i0\.png$/);
      }

      await pointAt(page, form.bar, form.item);
      await waitForPopups(page, form.popups, 1);
      await hoverItem(page, form.popups, 'Item');
      const spot = await page.evaluate((source) => (0, eval)(source), look(form.popups, '#test-mark a'));
      await page.click(spot);
      await arrived(page, form.links || form.popups);
      assert.deepEqual(await page.errors(), []);
    } finally {
      await page.close();
    }
  });

  test(`${form.name}: keyboard (${engine})`, async () => {
    const page = await session.newPage();
    try {
      await page.goto(session.url(generate(form.raw, form.mode)));
      const roles = await page.evaluate((f, item) => {
        const d = f ? window.frames[f].document : document;
        const first = d.querySelector(item);
        first.focus();
        const bar = d.querySelector('[role="menubar"]');
        return { bar: !!bar || first.tagName === 'AREA', item: first.getAttribute('role'),
          popup: first.getAttribute('aria-haspopup'), tabindex: first.getAttribute('tabindex') };
      }, form.bar, form.item);
      assert.ok(roles.bar);
      assert.equal(roles.popup, 'true');
      assert.equal(roles.tabindex, '0');
      if (!form.item.includes('area')) assert.equal(roles.item, 'menuitem');

      await page.press('Enter');
      await waitForPopups(page, form.popups, 1);
      assert.equal((await page.evaluate(focused)).text, 'Item');
      await page.press('ArrowDown');
      // The driver may return before the page has handled the key.
      await page.waitFor((source) => (0, eval)(`(${source})`)().text === 'Subfolder', String(focused));
      await page.press('ArrowRight');
      await waitForPopups(page, form.popups, 2);
      assert.equal((await page.evaluate(focused)).text, 'Item opened in a new window');

      // Escape closes one level and gives the focus back to its folder.
      await page.press('Escape');
      await waitForPopups(page, form.popups, 1);
      const folder = await page.evaluate(focused);
      assert.deepEqual([folder.text, folder.expanded], ['Subfolder', 'false']);
      await page.press('Escape');
      await waitForPopups(page, form.popups, 0);
      assert.equal((await page.evaluate(focused)).expanded, 'false');

      // Down opens the folder again; Enter on an item follows its link.
      await page.press(form.mode === 'vertical' ? 'ArrowRight' : 'ArrowDown');
      await waitForPopups(page, form.popups, 1);
      assert.equal((await page.evaluate(focused)).text, 'Item');
      await page.press('Enter');
      await arrived(page, form.links || form.popups);
      assert.deepEqual(await page.errors(), []);
    } finally {
      await page.close();
    }
  });
}

// Values a menu file or a structure file may give items, each trying to end
// its attribute or script string and run script: no form runs any of them,
// and the menu still works.
const hostile = {
  Frame: '_self" onmouseover="window.kvHostile=1',
  TextColor: '"><img src="x" onerror="window.kvHostile=2">',
  BgColor: 'red" onmouseover="window.kvHostile=3',
  StatusText: '\'"><img src=x onerror=window.kvHostile=4>',
};
for (const form of forms.filter((f) => !f.bar)) {
  test(`${form.name}: item values that try to end their attribute run nothing (${engine})`, async () => {
    const page = await session.newPage();
    try {
      await page.goto(session.url(generate(form.raw, form.mode, 'index.html', hostile)));
      await pointAt(page, form.bar, form.item);
      const shown = await waitForPopups(page, form.popups, 1);
      assert.deepEqual(shown[0].texts, ['Item', 'Subfolder']);
      await hoverItem(page, form.popups, 'Subfolder');
      await waitForPopups(page, form.popups, 2);
      await page.move(900, 700);
      await waitForPopups(page, form.popups, 0);
      // (A WebDriver hands an undefined value back as null.)
      assert.equal(await page.evaluate(() => typeof window.kvHostile), 'undefined');
      assert.deepEqual(await page.errors(), []);
    } finally {
      await page.close();
    }
  });
}

// The page is read in Windows-1252 while its name is UTF-8 on disk: the bar's
// pictures, the script and the pop-ups' arrows must still be found.
for (const form of forms.filter((f) => ['HTML bar, vertical', 'bitmap table with hover pictures'].includes(f.name))) {
  test(`${form.name}, page named "menü.html": the bar and its pictures show (${engine})`, async () => {
    const page = await session.newPage();
    try {
      const path = generate(form.raw, form.mode, 'menü.html');
      const folder = `/${path.slice(0, path.lastIndexOf('/'))}/`;
      await page.goto(session.url(path));
      const broken = () => page.waitFor(() => {
        const images = Array.from(document.images);
        return images.every((i) => i.complete) ? images.filter((i) => !i.naturalWidth).map((i) => i.src) : null;
      });
      assert.deepEqual(await broken(), []);
      await pointAt(page, form.bar, form.item);
      const shown = await waitForPopups(page, form.popups, 1);
      assert.deepEqual(shown[0].texts, ['Item', 'Subfolder']);
      assert.deepEqual(await broken(), []);
      assert.deepEqual(session.server.missing.filter((p) => p.startsWith(folder)), []);
      assert.deepEqual(await page.errors(), []);
    } finally {
      await page.close();
    }
  });
}

// A vertical bitmap bar is one column of pictures: each starts where the one
// above it ends, with no gap that would cut the bar into strips.
test(`vertical bitmap bar: its pictures stack without gaps (${engine})`, async () => {
  const page = await session.newPage();
  try {
    await page.goto(session.url(generate({ gi2004: 1, gs2000: 'TestColumn', gi2660: 1 }, 'vertical')));
    const edges = await page.evaluate(() => Array.from(document.querySelectorAll('table img')).map((i) => {
      const r = i.getBoundingClientRect();
      return [r.left, r.top, r.bottom];
    }));
    // The opening part, two items with a separator between them, the end.
    assert.equal(edges.length, 5);
    for (let i = 1; i < edges.length; i += 1) {
      assert.equal(edges[i][0], edges[0][0], `picture ${i} lies in the column`);
      assert.equal(edges[i][1], edges[i - 1][2], `picture ${i} starts where picture ${i - 1} ends`);
    }
  } finally {
    await page.close();
  }
});

test(`pop-ups open to the other side at the window's edge and scroll when taller than it (${engine})`, async () => {
  const page = await session.newPage();
  try {
    // A bar 250 pixels wide and pop-ups of 150 in a window of 480 (WebKit's
    // window is no narrower): the nested pop-up has no room to the right of
    // its parent, but it has to the left.
    await page.setViewport(480, 400);
    await page.goto(session.url(generate({ gs2980: 250, gi1936: 150 }, 'vertical')));
    // A long first pop-up: the arrays are read only when a pop-up first opens.
    await page.evaluate(() => {
      for (let i = 0; i < 60; i += 1) window.m1mn1.push(`Extra ${i}`, 'extra.htm', 0, '', '');
    });
    await pointAt(page, null, '#m1tlm0');
    let shown = await waitForPopups(page, null, 1);
    assert.ok(shown[0].inside, `the long pop-up lies inside the window: ${shown[0].box}`);
    const scrolls = await page.evaluate(() => {
      const list = document.querySelector('#kvpop_m1mn1 .kvlist');
      return list.scrollHeight > list.clientHeight;
    });
    assert.ok(scrolls, 'the long pop-up scrolls');
    // Resting on the lower scroll button moves the list.
    await pointAt(page, null, '#kvpop_m1mn1 .kvscroll:last-child', true);
    await page.waitFor(() => document.querySelector('#kvpop_m1mn1 .kvlist').scrollTop > 0);
    // The upper one moves it back, so that the folder below is in sight
    // however long the pointer rested.
    await pointAt(page, null, '#kvpop_m1mn1 .kvscroll:first-child', true);
    await page.waitFor(() => document.querySelector('#kvpop_m1mn1 .kvlist').scrollTop === 0);
    await pointAt(page, null, '#m1tlm0');
    await hoverItem(page, null, 'Subfolder');
    shown = await waitForPopups(page, null, 2);
    assert.ok(shown[1].inside, 'the nested pop-up opened to the other side');
    const sides = await page.evaluate(() => {
      const parent = document.getElementById('kvpop_m1mn1').getBoundingClientRect();
      const nested = document.getElementById('kvpop_m1mn1_2').getBoundingClientRect();
      return { room: parent.right + nested.width <= document.documentElement.clientWidth,
        left: nested.left, parent: parent.left, width: document.documentElement.clientWidth };
    });
    assert.ok(!sides.room, `a window of ${sides.width} pixels leaves room on the right`);
    assert.ok(sides.left < sides.parent, `nested pop-up at ${sides.left}, its parent at ${sides.parent}`);
  } finally {
    await page.setViewport(1024, 768);
    await page.close();
  }
});

test(`a pop-up with no room beside its item opens below it, leaving the item in sight (${engine})`, async () => {
  const page = await session.newPage();
  try {
    // Pop-ups of 300 pixels beside a bar of 250 in a window of 480: room on
    // neither side of the bar nor of the first pop-up.
    await page.setViewport(480, 400);
    await page.goto(session.url(generate({ gs2980: 250, gi1936: 300 }, 'vertical')));
    await pointAt(page, null, '#m1tlm0');
    await waitForPopups(page, null, 1);
    await hoverItem(page, null, 'Subfolder');
    const shown = await waitForPopups(page, null, 2);
    assert.ok(shown.every((p) => p.inside), JSON.stringify(shown));
    // The folder of each pop-up is what shows at its centre.
    const covered = await page.evaluate(() => [document.getElementById('m1tlm0'), document.getElementById('test-mark')]
      .filter((el) => {
        const r = el.getBoundingClientRect();
        return !el.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
      }).map((el) => el.textContent.trim()));
    assert.deepEqual(covered, []);
    assert.deepEqual(await page.errors(), []);
  } finally {
    await page.setViewport(1024, 768);
    await page.move(900, 700);
    await page.close();
  }
});

test(`the sample pages have no serious accessibility fault (${engine})`, async () => {
  const axe = readFileSync(createRequire(join(process.env.BROWSER_MODULES, 'index.js'))
    .resolve('axe-core/axe.min.js'), 'utf8');
  for (const mode of ['', 'vertical']) {
    const page = await session.newPage();
    try {
      await page.goto(session.url(generate({}, mode)));
      // With a pop-up open, so that it is checked as well.
      await pointAt(page, null, '#m1tlm0');
      await waitForPopups(page, null, 1);
      const faults = await page.evaluate(async (source) => {
        (0, eval)(source);
        // The page around the menu keeps the stand-alone page's fixed head.
        const rules = { 'document-title': { enabled: false }, 'html-has-lang': { enabled: false } };
        const result = await window.axe.run(document, { resultTypes: ['violations'], rules });
        return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
          .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
      }, axe);
      assert.deepEqual(faults, [], mode || 'horizontal');
    } finally {
      await page.close();
    }
  }
});

test(`a top-level item keeps its own colours, and sounds play through audio elements (${engine})`, async () => {
  const sound = silentSoundFile('tick.wav');
  const page = await session.newPage();
  try {
    await page.goto(session.url(generate({ gs3108: sound, gs3116: sound })));
    const before = await page.evaluate(() => {
      window.testPlays = [];
      const play = HTMLMediaElement.prototype.play;
      HTMLMediaElement.prototype.play = function () {
        window.testPlays.push(this.id);
        return play.call(this);
      };
      // The item's own colours, as an item with ";b:" and ";c:" has them.
      document.getElementById('m1tlm0').style.backgroundColor = 'rgb(1, 2, 3)';
      document.getElementById('m1tlm0a').style.color = 'rgb(4, 5, 6)';
      return ['sndMnu1', 'sndMnu3'].map((id) => document.getElementById(id).tagName);
    });
    assert.deepEqual(before, ['AUDIO', 'AUDIO']);
    await pointAt(page, null, '#m1tlm0');
    await waitForPopups(page, null, 1);
    assert.deepEqual(await page.evaluate(() => window.testPlays), ['sndMnu3']);
    await page.move(900, 700);
    await waitForPopups(page, null, 0);
    const colours = await page.evaluate(() => [document.getElementById('m1tlm0').style.backgroundColor,
      document.getElementById('m1tlm0a').style.color]);
    assert.deepEqual(colours, ['rgb(1, 2, 3)', 'rgb(4, 5, 6)']);
    assert.deepEqual(await page.errors(), []);
  } finally {
    await page.close();
  }
});

// Effects and item attributes of a pop-up. Items are added to the sample's
// first pop-up before it opens: a white-space separator and an item with a
// status text, a colour of its own and bold text.
const effects = [
  { name: 'fade-in', raw: { gi1912: 300, gi2788: 1, gi1920: 75 }, transition: 'opacity' },
  { name: 'scroll-out', raw: { gi3140: 300, gi2788: 1, gi1920: 75 }, transition: 'clip-path' },
  { name: 'fade-in for a visitor who asks for reduced motion', raw: { gi1912: 300, gi2788: 1, gi1920: 75 },
    transition: '', reduce: true },
];
for (const effect of effects) {
  test(`pop-up ${effect.name}, shadow, opacity and item attributes (${engine})`, async () => {
    const page = await session.newPage();
    try {
      await page.goto(session.url(generate(effect.raw)));
      await page.evaluate((reduce) => {
        window.m1mn1.push('-', '', 0, '', '', 'Own look', 'own.htm', 0, '', ';s:Status text;c:rgb(1, 2, 3);h:bold');
        if (reduce) {
          const ask = window.matchMedia;
          window.matchMedia = (query) => (/reduced-motion: reduce/.test(query) ? { matches: true } : ask(query));
        }
      }, !!effect.reduce);
      await pointAt(page, null, '#m1tlm0');
      await waitForPopups(page, null, 1);
      const look = await page.evaluate(() => {
        const popup = document.getElementById('kvpop_m1mn1');
        const style = getComputedStyle(popup);
        const own = Array.from(popup.querySelectorAll('a')).find((a) => a.textContent === 'Own look');
        const separator = popup.querySelector('[role="separator"]');
        return { transition: popup.style.transition, shadow: style.boxShadow !== 'none',
          own: [own.title, getComputedStyle(own).color, getComputedStyle(own).fontWeight],
          separator: separator.getBoundingClientRect().height };
      });
      if (effect.transition) assert.ok(look.transition.includes(effect.transition), look.transition);
      else assert.equal(look.transition, '');
      assert.ok(look.shadow, 'shadow');
      assert.deepEqual(look.own, ['Status text', 'rgb(1, 2, 3)', '700']);
      assert.equal(look.separator, 10);
      // The effect ends at the menu's opacity.
      await page.waitFor(() => getComputedStyle(document.getElementById('kvpop_m1mn1')).opacity === '0.75');
      assert.deepEqual(await page.errors(), []);
    } finally {
      // A pointer left on the item would not enter it on the next page.
      await page.move(900, 700);
      await page.close();
    }
  });
}

test(`a menu that opens on a click stays open until a click elsewhere (${engine})`, async () => {
  const page = await session.newPage();
  try {
    // Opening on a click, closing on a click outside, with the shortest delay.
    await page.goto(session.url(generate({ gi1956: 1, gi1976: 0, gi1972: 1 })));
    await pointAt(page, null, '#m1tlm0');
    await page.click('#m1tlm0');
    await waitForPopups(page, null, 1);
    await page.move(900, 700);
    // Past the close delay of a menu that closes when the pointer leaves: a
    // timer of the page set after the pointer left runs after the menu's.
    await page.evaluate(() => new Promise((done) => {
      requestAnimationFrame(() => setTimeout(done, Math.max(window.m1.closeDelay, 1)));
    }));
    assert.equal((await page.evaluate((source) => (0, eval)(source), popups(null))).length, 1);
    await page.click({ x: 900, y: 700 });
    await waitForPopups(page, null, 0);
    assert.deepEqual(await page.errors(), []);
  } finally {
    await page.close();
  }
});

test(`the folder of the page shown is marked, and a blank frame lies under each pop-up (${engine})`, async () => {
  const page = await session.newPage();
  try {
    // Synchronisation with the URL and the blank frame under the pop-ups; the
    // sample's subfolder links to the page itself.
    const path = generate({ gi2652: 1, gi3092: 1 });
    const folder = join(workFolder(), path.split('/')[0]);
    for (const file of ['index_scr.js', 'index.html']) {
      try {
        const text = readFileSync(join(folder, file), 'latin1');
        writeFileSync(join(folder, file), text.replace('"http://www.debian.org/"', '"index.html"'), 'latin1');
      } catch {
        // The script stands in one of the two.
      }
    }
    await page.goto(session.url(path));
    const marks = await page.evaluate(() => ['m1tlm0a', 'm1tlm1a'].map((id) => {
      const a = document.getElementById(id);
      return [a.getAttribute('aria-current'), getComputedStyle(a).color];
    }));
    assert.equal(marks[0][0], 'page');
    assert.equal(marks[1][0], null);
    assert.notEqual(marks[0][1], marks[1][1], 'the marked item is highlighted');

    await pointAt(page, null, '#m1tlm1');
    await waitForPopups(page, null, 1);
    const cover = await page.evaluate(() => {
      const element = document.getElementById('kvpop_m1mn2');
      const popup = element.getBoundingClientRect();
      const frame = element.previousElementSibling;
      const r = frame.getBoundingClientRect();
      return [/twsblank\.htm$/.test(frame.src), r.left - popup.left, r.top - popup.top, r.width - popup.width,
        r.height - popup.height];
    });
    assert.deepEqual(cover, [true, 0, 0, 0, 0]);
    assert.deepEqual(await page.errors(), []);
  } finally {
    await page.move(900, 700);
    await page.close();
  }
});

test(`Tab leaves the menu and closes it (${engine})`, async () => {
  const page = await session.newPage();
  try {
    await page.goto(session.url(generate({})));
    await page.evaluate(() => {
      // Something to go to after the menu.
      const after = document.createElement('a');
      after.href = '#after';
      after.id = 'after';
      after.textContent = 'after the menu';
      document.body.appendChild(after);
      document.getElementById('m1tlm0a').focus();
    });
    await page.press('Enter');
    await waitForPopups(page, null, 1);
    await page.press('ArrowDown');
    await page.press('Tab');
    await waitForPopups(page, null, 0);
    const now = await page.evaluate(() => [document.activeElement.id,
      document.getElementById('m1tlm0a').getAttribute('aria-expanded')]);
    assert.deepEqual(now, ['after', 'false']);
  } finally {
    await page.close();
  }
});

test(`a bar at the foot of the window opens its pop-ups upwards (${engine})`, async () => {
  const page = await session.newPage();
  try {
    await page.goto(session.url(generate({})));
    await page.evaluate(() => {
      const bar = document.getElementById('m1mainKVMenu2');
      const room = document.createElement('div');
      room.style.height = `${window.innerHeight - bar.offsetHeight - 30}px`;
      bar.parentNode.insertBefore(room, bar);
    });
    await pointAt(page, null, '#m1tlm0');
    const shown = await waitForPopups(page, null, 1);
    assert.ok(shown[0].inside, 'the pop-up lies inside the window');
    const edges = await page.evaluate(() => [document.getElementById('kvpop_m1mn1').getBoundingClientRect().bottom,
      document.getElementById('m1tlm0').getBoundingClientRect().top]);
    assert.ok(edges[0] <= edges[1] + 0.5, `pop-up ends at ${edges[0]}, the item starts at ${edges[1]}`);
  } finally {
    await page.move(900, 700);
    await page.close();
  }
});

test(`a click on a folder item with a link of its own follows the link (${engine})`, async () => {
  const page = await session.newPage();
  try {
    await page.goto(session.url(generate({})));
    await pointAt(page, null, '#m1tlm0');
    await waitForPopups(page, null, 1);
    await hoverItem(page, null, 'Subfolder');
    await waitForPopups(page, null, 2);
    await page.click('#test-mark a');
    await page.waitForUrl('http://www.debian.org/');
  } finally {
    await page.close();
  }
});

test(`in a frameset, the folder of the page in the content frame is marked as it changes (${engine})`, async () => {
  const page = await session.newPage();
  try {
    const path = generate({ gs2700: 'menu', gs2532: 'content', gi2652: 1 });
    const folder = join(workFolder(), path.split('/')[0]);
    // The sample's subfolder links to the content frame's first page.
    for (const file of ['index_scr.js', 'index_menu.htm']) {
      try {
        const text = readFileSync(join(folder, file), 'latin1');
        writeFileSync(join(folder, file), text.replace('"http://www.debian.org/"', '"index_content.htm"'), 'latin1');
      } catch {
        // The script stands in one of the two.
      }
    }
    writeFileSync(join(folder, 'other.htm'), '<html><body><p>Another page</p></body></html>\n');
    await page.goto(session.url(path));
    const marked = (want) => page.waitFor((w) => {
      const d = window.frames.menu.document;
      const now = ['m1tlm0a', 'm1tlm1a'].map((id) => d.getElementById(id) && d.getElementById(id).getAttribute('aria-current'));
      return JSON.stringify(now) === JSON.stringify(w) && now;
    }, want);
    await marked(['page', null]);
    await page.evaluate(() => { window.frames.content.location.href = 'other.htm'; });
    await marked([null, null]);
    await page.evaluate(() => { window.frames.content.location.href = 'index_content.htm'; });
    await marked(['page', null]);
    assert.deepEqual(await page.errors(), []);
  } finally {
    await page.close();
  }
});

// With reversed expansion the pop-ups open upwards from a horizontal bar and
// to the left of a vertical one, where there is room.
const reversed = [
  { name: 'upwards from a horizontal bar', mode: '', room: { paddingTop: '400px' } },
  { name: 'to the left of a vertical bar', mode: 'vertical', room: { paddingLeft: '600px' } },
];
for (const form of reversed) {
  test(`reversed pop-ups open ${form.name} (${engine})`, async () => {
    const page = await session.newPage();
    try {
      await page.goto(session.url(generate({ gi2760: 1 }, form.mode)));
      await page.evaluate((room) => Object.assign(document.body.style, room), form.room);
      await pointAt(page, null, '#m1tlm0');
      let shown = await waitForPopups(page, null, 1);
      assert.ok(shown[0].inside, 'the pop-up lies inside the window');
      const edges = () => page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        const item = box('m1tlm0'), first = box('kvpop_m1mn1');
        const nested = document.getElementById('kvpop_m1mn1_2') ? box('kvpop_m1mn1_2') : null;
        return { item: [item.left, item.top], first: [first.right, first.bottom, first.left],
          nested: nested ? [nested.right, nested.left] : null };
      });
      let at = await edges();
      if (form.mode) assert.ok(at.first[0] <= at.item[0] + 0.5, JSON.stringify(at));
      else assert.ok(at.first[1] <= at.item[1] + 0.5, JSON.stringify(at));
      await hoverItem(page, null, 'Subfolder');
      shown = await waitForPopups(page, null, 2);
      assert.ok(shown[1].inside, 'the nested pop-up lies inside the window');
      at = await edges();
      if (form.mode) assert.ok(at.nested[0] <= at.first[2] + 0.5, `nested pop-up to the left: ${JSON.stringify(at)}`);
      assert.deepEqual(await page.errors(), []);
    } finally {
      await page.move(900, 700);
      await page.close();
    }
  });
}

test(`item texts of a pop-up line up behind the icon column, with an icon or without (${engine})`, async () => {
  const page = await session.newPage();
  try {
    // A menu with icons gets the column; its first pop-up's items lose
    // theirs and an item with an icon of 16 pixels is added.
    const gif = 'R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7';
    const iconFile = join(workFolder(), 'icon.gif');
    writeFileSync(iconFile, Buffer.from(gif, 'base64'));
    await page.goto(session.url(generate({ gi3104: 40 }, '', 'index.html', { LeftIcon: iconFile })));
    await page.evaluate((gif) => {
      const items = window.m1mn1;
      for (let i = 4; i < items.length; i += 5) items[i] = items[i].replace(/^[^;]*/, '');
      items.push('With icon', 'icon.htm', 0, '', 'data:image/gif;base64,' + gif);
    }, gif);
    await pointAt(page, null, '#m1tlm0');
    await waitForPopups(page, null, 1);
    const starts = await page.evaluate(() => {
      const popup = document.getElementById('kvpop_m1mn1');
      return Array.from(popup.querySelectorAll('[data-pos]')).map((cell) => {
        const item = cell.lastChild;
        const walker = document.createTreeWalker(item, NodeFilter.SHOW_TEXT);
        let text;
        for (let n = walker.nextNode(); n; n = walker.nextNode()) if (n.data.trim()) text = n;
        const range = document.createRange();
        range.selectNodeContents(text);
        return [text.data.trim(), Math.round(range.getBoundingClientRect().left - item.getBoundingClientRect().left)];
      });
    });
    assert.deepEqual(starts.map((s) => s[0]), ['Item', 'Subfolder', 'With icon']);
    const [plain, folder, withIcon] = starts.map((s) => s[1]);
    assert.ok(plain >= 40, JSON.stringify(starts));
    assert.deepEqual([folder, withIcon], [plain, plain], JSON.stringify(starts));
    assert.deepEqual(await page.errors(), []);
  } finally {
    await page.move(900, 700);
    await page.close();
  }
});
