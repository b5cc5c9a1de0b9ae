// Tree menus in a real browser: folders open and close by mouse and by
// keyboard, the tree options take effect, and folders of a tree with dynamic
// updates load from their own pages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { isDeepStrictEqual } from 'node:util';
import { engine, generateSamplePage, generateTreePage, launchBrowser, patience, silentSoundFile, workFolder } from './lib/browser.mjs';

let session;
before(async () => { session = await launchBrowser(); });
after(async () => { if (session) await session.close(); });

// The id of the folder row whose text is `text`.
const folderId = (text) => `Array.from(document.querySelectorAll('[id$="KVP"]')).find((e) => e.textContent.trim() === ${JSON.stringify(text)}).id`;

test(`a folder opens on click and an item follows its link (${engine})`, async () => {
  const { path } = generateSamplePage('tree');
  const page = await session.newPage();
  try {
    await page.goto(session.url(path));
    const ids = await page.evaluate((f1, f2) => [eval(f1), eval(f2)], folderId('Sample folder 1'), folderId('Subfolder'));
    const [outer, sub] = ids;
    const children = `#${outer.replace(/P$/, 'C')}`;
    assert.equal(await page.visible(children), false);

    const closedPicture = await page.evaluate((id) => document.getElementById(`M${id}`).getAttribute('src'), outer);
    await page.click(`#M${outer}`);
    await page.waitFor((sel) => document.querySelector(sel).offsetHeight > 0, children);
    assert.notEqual(await page.evaluate((id) => document.getElementById(`M${id}`).getAttribute('src'), outer), closedPicture);

    // The nested folder opens the same way, and closing the outer one hides it.
    await page.click(`#M${sub}`);
    const nested = await page.waitFor(() => {
      const a = Array.from(document.querySelectorAll('a')).find((e) => e.textContent.trim() === 'Item opened in a new window');
      return a && a.offsetHeight > 0 && a.getAttribute('target');
    });
    assert.equal(nested, '_blank');

    await page.click(`#M${outer}`);
    await page.waitFor((sel) => document.querySelector(sel).offsetHeight === 0, children);
    await page.click(`#M${outer}`);
    await page.waitFor((sel) => document.querySelector(sel).offsetHeight > 0, children);

    const item = await page.evaluate((sel) => {
      const a = Array.from(document.querySelectorAll(`${sel} a`)).find((e) => e.textContent.trim() === 'Item');
      a.id = 'test-item';
      return a.href;
    }, children);
    assert.equal(item, 'http://www.gnu.org/');
    await page.click('#test-item');
    await page.waitForUrl('http://www.gnu.org/');
    assert.equal(await page.title(), 'reached');
    assert.deepEqual(await page.errors(), []);
  } finally {
    await page.close();
  }
});

// ---- the three-level tree of SampleTreePage ----------------------------------
// Home, Products (Tools (Hammer, Parts (Bolt)), Catalogue), Services (Repair
// with a status text, Support (FAQ)), Contact. Folders are numbered in document order: Products
// 2, Tools 3, Parts 4, Services 5, Support 6.

// Gives every tree line a data-line attribute with its text, for selectors.
const markLines = (page) => page.evaluate(() => {
  for (const line of document.querySelectorAll('[role="treeitem"]')) line.setAttribute('data-line', line.textContent.trim());
});
const line = (text) => `[data-line="${text}"]`;
const focused = (page) => page.evaluate(() => document.activeElement && document.activeElement.textContent.trim());
// The focused line's text once it is `wanted`: a key's handling may still be
// on its way when the driver returns. Whatever it is when that does not come.
const focusedAs = async (page, wanted) => {
  try {
    return await page.waitFor((w) => document.activeElement && document.activeElement.textContent.trim() === w && w,
      wanted);
  } catch {
    return focused(page);
  }
};
const waitShown = (page, text, shown = true) => page.waitFor((t, want) => {
  const found = Array.from(document.querySelectorAll('[role="treeitem"]')).find((d) => d.textContent.trim() === t);
  return Boolean(found && found.getClientRects().length) === want;
}, text, shown);
const expanded = (page, text) => page.evaluate((t) => Array.from(document.querySelectorAll('[role="treeitem"]'))
  .find((d) => d.textContent.trim() === t).getAttribute('aria-expanded'), text);

// The serious and critical faults axe-core finds in the page; the page
// around the tree is the stand-alone page's fixed head.
async function accessibilityFaults(page) {
  const axe = readFileSync(createRequire(join(process.env.BROWSER_MODULES, 'index.js'))
    .resolve('axe-core/axe.min.js'), 'utf8');
  return page.evaluate(async (source) => {
    (0, eval)(source);
    const rules = { 'document-title': { enabled: false }, 'html-has-lang': { enabled: false } };
    const result = await window.axe.run(document, { resultTypes: ['violations'], rules });
    return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  }, axe);
}

// The page's tree script block moved into a file of its own, as a page with
// a strict content security policy needs it; with `strict`, the page has that
// policy.
function separateBlock(path, strict) {
  const file = join(workFolder(), path);
  let html = readFileSync(file, 'latin1');
  const block = /<script type="text\/javascript">\r?\n<!--\r?\n([\s\S]*?)\r?\n\/\/-->\r?\n<\/script>/.exec(html);
  assert.ok(block, 'the tree script block');
  writeFileSync(join(file, '..', 'tree_block.js'), block[1], 'latin1');
  html = html.replace(block[0], () => '<script type="text/javascript" src="tree_block.js"></script>');
  const policy = "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'self'; style-src 'self'\" />";
  if (strict) {
    html = html.replace('<head>', `<head>\n${policy}`);
    // A site's policy holds for the folders' own pages as well.
    const folder = join(file, '..');
    for (const name of readdirSync(folder).filter((n) => /\.htm$/.test(n))) {
      const text = readFileSync(join(folder, name), 'latin1');
      writeFileSync(join(folder, name), text.replace(/<html>/, `<html><head>${policy}</head>`), 'latin1');
    }
  }
  writeFileSync(file, html, 'latin1');
}

// The page's script errors, but the policy's own reports of what it refused.
const pageErrors = async (page) => (await page.errors()).filter((e) => !/Content.Security.Policy/i.test(e));

async function openTree(...options) {
  const strict = options[0] === 'strict';
  const generated = generateTreePage(...options.slice(strict ? 1 : 0));
  if (strict) separateBlock(generated.path, true);
  const page = await session.newPage();
  await page.goto(session.url(generated.path));
  return { ...generated, page };
}

for (const mode of ['static', 'dynamic']) {
  test(`the keyboard walks, opens and closes the tree and follows links (${mode}, ${engine})`, async () => {
    const { page } = await openTree(...(mode === 'dynamic' ? ['dynamic'] : []));
    try {
      assert.equal(await page.evaluate(() => document.querySelector('[role="tree"]').id), 'KVR1');
      const steps = [
        // key, the line focused after it, then what is shown
        ['Tab', 'Home'],
        ['ArrowUp', 'Home'],
        ['ArrowDown', 'Products'],
        ['ArrowRight', 'Products', 'Tools'],
        ['ArrowRight', 'Tools'],
        ['ArrowRight', 'Tools', 'Hammer'],
        ['ArrowDown', 'Hammer'],
        ['ArrowDown', 'Parts'],
        ['ArrowLeft', 'Tools'],
        ['ArrowLeft', 'Tools', '!Hammer'],
        ['ArrowLeft', 'Products'],
        ['End', 'Contact'],
        ['ArrowUp', 'Services'],
        ['Enter', 'Services', 'Repair'],
        ['Home', 'Home'],
        ['ArrowDown', 'Products'],
        ['ArrowLeft', 'Products', '!Tools'],
        ['ArrowDown', 'Services'],
        ['ArrowDown', 'Repair'],
        ['ArrowDown', 'Support'],
        ['ArrowLeft', 'Services'],
        ['Enter', 'Services', '!Repair'],
      ];
      for (const [key, wanted, show] of steps) {
        await page.press(key);
        if (show) await waitShown(page, show.replace(/^!/, ''), !show.startsWith('!'));
        assert.equal(await focusedAs(page, wanted), wanted, `after ${key}`);
      }
      assert.equal(await expanded(page, 'Services'), 'false');
      assert.equal(await expanded(page, 'Tools'), 'false');
      // A status text shows as the line's tooltip.
      assert.equal(await page.evaluate(() => Array.from(document.querySelectorAll('[role="treeitem"]'))
        .find((d) => d.textContent.trim() === 'Repair').title), 'Fixed within a day');
      // One line is the tree's tab stop, and it shows where the focus is.
      assert.equal(await page.evaluate(() => document.querySelectorAll('[role="tree"] [tabindex="0"]').length), 1);
      assert.equal(await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle), 'solid');

      // A folder closed by other means while a line in it has the focus
      // takes the focus.
      await page.press('ArrowRight');
      await waitShown(page, 'Repair');
      await page.press('ArrowRight');
      assert.equal(await focusedAs(page, 'Repair'), 'Repair');
      await page.evaluate(() => p06(null, 0, 5));
      await waitShown(page, 'Repair', false);
      assert.equal(await focused(page), 'Services');
      assert.equal(await page.evaluate(() => document.querySelector('[role="tree"] [tabindex="0"]').textContent.trim()),
        'Services');

      await page.press('End');
      await page.press('Enter');
      await page.waitForUrl('http://site.test/contact.htm');
      assert.deepEqual(await page.errors(), []);
    } finally {
      await page.close();
    }
  });
}

test(`on a right-to-left page the left key goes into a folder and the right key out of it (${engine})`, async () => {
  const { path } = generateTreePage();
  const file = join(workFolder(), path);
  writeFileSync(file, readFileSync(file, 'latin1').replace(/<html([^>]*)>/i, '<html$1 dir="rtl">'), 'latin1');
  const page = await session.newPage();
  try {
    await page.goto(session.url(path));
    const steps = [
      ['Tab', 'Home'],
      ['ArrowDown', 'Products'],
      ['ArrowLeft', 'Products', 'Tools'],
      ['ArrowLeft', 'Tools'],
      ['ArrowRight', 'Products'],
      ['ArrowRight', 'Products', '!Tools'],
    ];
    for (const [key, wanted, show] of steps) {
      await page.press(key);
      if (show) await waitShown(page, show.replace(/^!/, ''), !show.startsWith('!'));
      assert.equal(await focusedAs(page, wanted), wanted, `after ${key}`);
    }
    assert.deepEqual(await page.errors(), []);
  } finally {
    await page.close();
  }
});

test(`dynamic updates ask only for written pages, and a failed page neither stalls nor sticks (${engine})`, async () => {
  const { folder, path, page } = await openTree('dynamic');
  const base = path.replace(/[^/]*$/, '');
  const ownMissing = () => session.server.missing.filter((p) => p.startsWith(`/${base}`));
  try {
    // Loading fails fast on its own here: the give-up time is out of reach.
    await page.evaluate(() => { window.kvRuntime.tree.loadTimeout = 600000; });
    await page.click('#MI0KVE2KVP');
    await waitShown(page, 'Tools');
    await page.click('#MI0KVE5KVP');
    await waitShown(page, 'Support');
    await page.click('#MI1KVE3KVP');
    await waitShown(page, 'Parts');
    // The hidden frame takes no room in the page.
    assert.ok((await page.evaluate(() => document.getElementsByName('dyntree_frame')[0].offsetHeight)) <= 1);

    // Parts' page is gone: its folder says so, and Support behind it in the
    // queue loads all the same.
    const partsPage = join(folder, 'indexI2KVE4KVC.htm');
    const saved = readFileSync(partsPage);
    rmSync(partsPage);
    await page.evaluate(() => { p06(null, 2, 4); p06(null, 1, 6); });
    await waitShown(page, 'FAQ');
    await page.waitFor(() => document.getElementById('I2KVE4KVCPH').textContent.trim() === 'Could not load this folder.');
    assert.deepEqual(ownMissing(), [`/${base}indexI2KVE4KVC.htm`]);

    // Opening it again once the page is back loads it.
    writeFileSync(partsPage, saved);
    await page.click('#MI2KVE4KVP');
    await page.click('#MI2KVE4KVP');
    await waitShown(page, 'Bolt');
    assert.equal(await page.evaluate(() => document.getElementById('I2KVE4KVCPH').getAttribute('aria-busy')), null);
    assert.deepEqual(ownMissing(), [`/${base}indexI2KVE4KVC.htm`]);
    assert.deepEqual(await page.errors(), []);
  } finally {
    await page.close();
  }
});

// Each tree option the generator writes, by the setting's Raw key.
const optionCases = [
  {
    name: 'folders above the start level start open',
    keys: ['gi1780=2'],
    async play(page) {
      await waitShown(page, 'Tools');
      await waitShown(page, 'Repair');
      assert.equal(await page.visible(line('Hammer')), false);
      assert.equal(await expanded(page, 'Products'), 'true');
      // A hovered line is shown in its highlight colour, and its text stays
      // readable on it (the accessibility check below looks).
      await page.hover(line('Tools'));
      await page.waitFor((sel) => document.querySelector(sel).style.backgroundColor !== '', line('Tools'));
    },
  },
  {
    name: 'opening a folder closes its open siblings',
    keys: ['gi2628=1'],
    async play(page) {
      await page.click('#MI0KVE2KVP');
      await waitShown(page, 'Tools');
      await page.click('#MI0KVE5KVP');
      await waitShown(page, 'Repair');
      await waitShown(page, 'Tools', false);
      assert.equal(await expanded(page, 'Products'), 'false');
    },
  },
  {
    name: 'a click on a folder name opens and closes it',
    keys: ['gi1668=1'],
    async play(page) {
      await page.click(line('Services'));
      await waitShown(page, 'Repair');
      await page.click(line('Services'));
      await waitShown(page, 'Repair', false);
    },
  },
  {
    name: 'the open folders are remembered',
    keys: ['gi1676=1', 'gi1780=2'],
    async play(page) {
      await waitShown(page, 'Tools');
      await page.click('#MI0KVE2KVP');
      await waitShown(page, 'Tools', false);
      await page.click('#MI0KVE5KVP');
      await page.click('#MI0KVE5KVP');
      await page.goto(await page.url());
      await waitShown(page, 'Repair');
      assert.equal(await page.visible(line('Tools')), false);
      await page.evaluate(() => { document.cookie = 'kvtree_index=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/'; });
    },
  },
  {
    name: 'synchronising opens the folders above the page\'s item and marks it',
    keys: ['gi2652=1'],
    async play(page) {
      await page.evaluate(() => synchronize({ href: 'http://site.test/bolt.htm' }));
      await waitShown(page, 'Bolt');
      const marked = await page.evaluate(() => {
        const probe = document.createElement('span');
        probe.style.color = syncBgColor;
        document.body.appendChild(probe);
        return [getComputedStyle(syncEl).backgroundColor, getComputedStyle(probe).color, syncEl.textContent.trim()];
      });
      assert.equal(marked[0], marked[1]);
      assert.equal(marked[2], 'Bolt');
    },
  },
  {
    name: 'the hover, click and folder sounds play',
    keys: () => [`gs3108=${silentSoundFile('hover.wav')}`, `gs3112=${silentSoundFile('click.wav')}`, `gs3116=${silentSoundFile('open.wav')}`],
    async play(page) {
      await page.evaluate(() => {
        window.played = [];
        const play = HTMLMediaElement.prototype.play;
        HTMLMediaElement.prototype.play = function () {
          window.played.push(this.src.replace(/^.*\//, ''));
          return play.call(this);
        };
      });
      // The link itself is not followed, so that the record stays.
      await page.evaluate(() => document.addEventListener('click', (e) => e.preventDefault(), false));
      await page.click('#MI0KVE5KVP');
      await waitShown(page, 'Repair');
      await page.click(`${line('Contact')} a`);
      // The output names the sounds in the order hover, click, open.
      const played = await page.waitFor(() => window.played.some((n) => /_1\.wav$/.test(n)) && window.played);
      const first = (n) => played.findIndex((name) => name.endsWith(`_${n}.wav`));
      assert.ok(first(0) >= 0 && first(0) < first(2) && first(2) < first(1), played.join());
    },
  },
  {
    name: 'each level is indented by the same step, however deep',
    keys: ['gi1780=4'],
    async play(page) {
      await waitShown(page, 'Bolt');
      // Where the text of each line starts.
      const x = await page.evaluate(() => Object.fromEntries(['Tools', 'Hammer', 'Parts', 'Bolt'].map((text) => {
        const el = document.querySelector(`[data-line="${text}"]`)
          || Array.from(document.querySelectorAll('[role="treeitem"]')).find((d) => d.textContent.trim() === text);
        const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT,
          { acceptNode: (n) => (n.data.trim() === text ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP) });
        const range = document.createRange();
        range.selectNodeContents(walker.nextNode());
        return [text, range.getBoundingClientRect().left];
      })));
      // A folder and an item one level below each other.
      assert.ok(x.Parts > x.Tools, JSON.stringify(x));
      assert.equal(x.Bolt - x.Hammer, x.Parts - x.Tools, JSON.stringify(x));
    },
  },
  {
    name: 'the menu stays in view while the page scrolls',
    keys: ['gi3044=1', 'gi3048=30'],
    async play(page) {
      await page.evaluate(() => { document.body.style.height = '5000px'; window.scrollTo(0, 1500); });
      await page.waitFor(() => Math.abs(document.getElementById('menubar_m1').getBoundingClientRect().top - 30) <= 1);
    },
  },
];

// Under a strict policy, with the script block in a file, too.
for (const mode of ['static', 'dynamic', 'strict']) {
  test(`every tree option takes effect (${mode}, ${engine})`, async (t) => {
    for (const option of optionCases) {
      await t.test(option.name, async () => {
        const keys = typeof option.keys === 'function' ? option.keys() : option.keys;
        const { page } = await openTree(...(mode === 'static' ? [] : [mode]), ...keys);
        try {
          await markLines(page);
          await option.play(page);
          // WebKit's driver runs the checker through eval, which the policy refuses.
          if (mode !== 'strict' || engine !== 'webkit') assert.deepEqual(await accessibilityFaults(page), []);
          assert.deepEqual(await pageErrors(page), []);
        } finally {
          await page.close();
        }
      });
    }
  });
}

// ---- a page's strict content security policy --------------------------------

// Runs in the page: each line shown, relative to the tree, with the looks its
// styles give it, the toggle pictures' alignment and the tree's frame.
function treeLook() {
  const tree = document.getElementById('m1mainKVMenu2').getBoundingClientRect();
  const px = (v) => Math.round(v);
  return {
    frame: [px(tree.width), px(tree.height), getComputedStyle(document.getElementById('m1mainKVMenu2')).borderTopStyle],
    lines: Array.from(document.querySelectorAll('[role="treeitem"]')).filter((l) => l.getClientRects().length).map((l) => {
      const r = l.getBoundingClientRect();
      const s = getComputedStyle(l);
      const text = getComputedStyle(l.querySelector('a.KVLR, a[class^="KVL"]') || l);
      return [l.textContent.trim(), px(r.left - tree.left), px(r.top - tree.top), px(r.width), px(r.height),
        s.paddingLeft, s.backgroundColor, s.borderBottomWidth, text.color, text.fontFamily, text.fontSize,
        text.textDecorationLine];
    }),
    toggles: Array.from(document.querySelectorAll('img[id^="MI"]')).map((i) => getComputedStyle(i).verticalAlign),
  };
}

// The tree's look once it equals `want`, or as it is when the wait ends: under
// a strict policy some engines drop the refused styles, and the runtime puts
// them back only once it has read the page again. Without `want`, the look
// once the pictures have loaded and it holds still: a folder's lines moved in
// from its page show their toggles a moment later, and a look taken before
// made a sound tree look wrong on a slow machine.
async function settledLook(page, want) {
  const until = Date.now() + patience;
  let last;
  for (;;) {
    const look = await page.evaluate(treeLook);
    if (Date.now() > until) return look;
    if (want ? isDeepStrictEqual(look, want)
      : isDeepStrictEqual(look, last) && await page.evaluate(() => Array.from(document.images).every((i) => i.complete))) {
      return look;
    }
    last = look;
    await new Promise((done) => setTimeout(done, 50));
  }
}

for (const mode of ['static', 'dynamic']) {
  test(`under a strict content security policy the tree works by mouse and keyboard and keeps its look (${mode}, ${engine})`, async () => {
    const looks = [];
    for (const strict of [false, true]) {
      const { path } = generateTreePage(...(mode === 'dynamic' ? ['dynamic'] : []), 'gi1780=2');
      separateBlock(path, strict);
      const page = await session.newPage();
      try {
        await page.goto(session.url(path));
        await markLines(page);
        await waitShown(page, 'Tools');
        await waitShown(page, 'Hammer', false);
        const want = looks[0] || [];
        const closed = await settledLook(page, want[0]);

        // The mouse: a toggle picture opens its folder, loaded or not.
        await page.click('#MI1KVE3KVP');
        await waitShown(page, 'Hammer');
        await markLines(page);
        assert.equal(await expanded(page, 'Tools'), 'true');
        assert.match(await page.evaluate(() => document.getElementById('MI1KVE3KVP').getAttribute('src')), /i1\.gif$/);
        looks.push([closed, await settledLook(page, want[1])]);
        // A hovered line shows its highlight colour, and loses it again.
        await page.hover(line('Catalogue'));
        await page.waitFor((sel) => getComputedStyle(document.querySelector(sel)).backgroundColor === 'rgb(0, 51, 102)',
          line('Catalogue'));
        await page.move(700, 500);
        await page.waitFor((sel) => getComputedStyle(document.querySelector(sel)).backgroundColor !== 'rgb(0, 51, 102)',
          line('Catalogue'));
        // The toggle's own link is not followed: the page stays.
        await page.click('#MI1KVE3KVP');
        await waitShown(page, 'Hammer', false);
        assert.match(await page.url(), /index\.html$/);

        // The keyboard.
        await page.evaluate(() => document.querySelector('[data-line="Tools"]').focus());
        await page.press('ArrowRight');
        await waitShown(page, 'Hammer');
        await page.press('ArrowDown');
        assert.equal(await focusedAs(page, 'Hammer'), 'Hammer');
        await page.press('ArrowLeft');
        await page.press('ArrowLeft');
        await waitShown(page, 'Hammer', false);
        assert.equal(await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle), 'solid');
        assert.deepEqual(await pageErrors(page), []);
      } finally {
        await page.close();
      }
    }
    const [open, strict] = looks;
    assert.deepEqual(strict, open);
  });
}

test(`under a strict content security policy a tap opens and closes a folder (${engine})`, async () => {
  const { path } = generateTreePage('dynamic');
  separateBlock(path, true);
  const page = await session.newPage();
  try {
    await page.setViewport(390, 844, true);
    await page.goto(session.url(path));
    await markLines(page);
    await page.tap('#MI0KVE5KVP');
    await waitShown(page, 'Support');
    await page.tap('#MI1KVE6KVP');
    await waitShown(page, 'FAQ');
    await page.tap('#MI0KVE5KVP');
    await waitShown(page, 'Support', false);
    assert.match(await page.url(), /index\.html$/);
    assert.deepEqual(await pageErrors(page), []);
  } finally {
    await page.close();
  }
});

test(`under a strict content security policy a handler text runs only the tree's own calls, with plain arguments (${engine})`, async () => {
  const { path } = generateTreePage();
  separateBlock(path, true);
  const page = await session.newPage();
  try {
    await page.goto(session.url(path));
    const cases = [
      // handler text, the calls of p06 it makes
      ['window.hacked=1;p06(null,0,5);return false', [[null, 0, 5]]],
      ["eval('p06(null,0,5)')", []],
      ["setTimeout('p06(null,0,5)')", []],
      ['p06(null,0,5,window.hacked=1)', [[null, 0, 5, null]]],
      ["p06(null,0,'5\\x27;\\\\')", [[null, 0, "5';\\"]]],
      [" p06 ( null , 1 , 3 ) ; f55('sndMnu3')", [[null, 1, 3]]],
      ['window.p06=null;p06(null,0,2)', [[null, 0, 2]]],
    ];
    const calls = await page.evaluate((texts) => {
      const seen = [];
      const own = window.p06;
      window.p06 = function (...args) { seen.push(args); return own.apply(null, args); };
      for (const text of texts) {
        const probe = document.createElement('span');
        probe.setAttribute('onclick', text);
        document.body.appendChild(probe);
        seen.push('next');
        probe.click();
      }
      return JSON.parse(JSON.stringify([seen, window.hacked === undefined]));
    }, cases.map(([text]) => text));
    const expected = cases.flatMap(([, made]) => ['next', ...made]);
    assert.deepEqual(calls, [expected, true]);
  } finally {
    await page.close();
  }
});
