// A drop-down menu inserted with the page editor's add-in into pages of a
// site's own: below its fixed header, beside its own scripts' global names.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { engine, launchBrowser } from './lib/browser.mjs';
import { insertWithAddin } from './lib/addin.mjs';

let session;
before(async () => { session = await launchBrowser(); });
after(async () => { if (session) await session.close(); });

// Waits until `n` pop-ups show.
const popupsShown = (page, n) => page.waitFor((k) => Array.from(document.querySelectorAll('.kvpop'))
  .filter((p) => p.style.visibility === 'visible').length === k, n);

// A blog theme's header: a fixed navigation bar (z-index 1030) that holds
// the menu, over a positioned banner of the page's own (z-index 1039).
const headerPage = '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n' +
  '<meta name="viewport" content="width=device-width, initial-scale=1">\n<title>Blog</title>\n<style>\n' +
  'body{margin:0;padding-top:56px}\n' +
  '.navbar{position:fixed;top:0;left:0;right:0;height:56px;z-index:1030;background:#212529}\n' +
  '.banner{position:absolute;top:56px;left:0;right:0;height:400px;z-index:1039;background:#0d6efd}\n' +
  '</style>\n</head>\n<body>\n<nav class="navbar"><!--caret--></nav>\n<div class="banner"></div>\n' +
  '<main><p>Post</p></main>\n</body>\n</html>\n';

// Runs in the page: for every row of the open pop-ups, whether a pointer at
// its middle reaches it.
function rowsReached() {
  return Array.from(document.querySelectorAll('.kvpop')).filter((p) => p.style.visibility === 'visible')
    .flatMap((p) => Array.from(p.querySelectorAll('[data-pos]')).map((row) => {
      const r = row.getBoundingClientRect();
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return `${p.id} ${row.getAttribute('data-pos')}: ${Boolean(hit && row.contains(hit))}`;
    }));
}

test(`pop-ups open above the page's fixed header and its positioned parts, every row reachable (${engine})`, async () => {
  const path = insertWithAddin(headerPage);
  for (const [width, height, touch] of [[1024, 768, false], [390, 844, true]]) {
    const page = await session.newPage();
    try {
      await page.setViewport(width, height, touch);
      await page.goto(session.url(path));
      if (touch) await page.tap('#m1tlm0a'); else await page.hover('#m1tlm0a');
      await popupsShown(page, 1);
      if (touch) await page.tap('#kvpop_m1mn1 [data-pos="2"] .kvmi');
      else await page.hover('#kvpop_m1mn1 [data-pos="2"]');
      await popupsShown(page, 2);
      const rows = await page.evaluate(rowsReached);
      assert.equal(rows.length, 3, rows.join(', '));
      assert.deepEqual(rows.filter((r) => !r.endsWith('true')), [], `${width}x${height}`);
    } finally {
      await page.close();
    }
  }
});

// The names a page's window has beyond a blank window's, without the
// browser tests' own (a leading "__").
function namesAdded() {
  const frame = document.createElement('iframe');
  document.body.appendChild(frame);
  const blank = new Set(Object.getOwnPropertyNames(frame.contentWindow));
  frame.remove();
  return Object.getOwnPropertyNames(window).filter((n) => !blank.has(n) && !/^(__|\d)/.test(n)).sort();
}

// The generated page's variables: the menu's settings and item arrays.
const generatedNames = /^(ver|lastm|maxZ|docLoaded|absPath|sepCh|pth|pths|stp|stq|m\d+(mn[\d_]*)?)$/;

test(`the runtime adds only the menu's functions and its one name to the page, and leaves the page's own names alone (${engine})`, async () => {
  // The site's own scripts: before the menu, with names the runtime offers
  // to the designer's pages; after it, with names the menu's script uses too.
  const early = 'var navigate = "home";\nvar addLoadHandler = 0;\n';
  const site = 'var ver = "site 2.1";\nvar pth = "/assets";\nvar maxZ = 5;\nvar state = "ready";\n' +
    'var lastm = "shop";\nvar docLoaded = "later";\n';
  const path = insertWithAddin('<!DOCTYPE html>\n<html lang="en">\n<head>\n<title>Shop</title>\n' +
    '<script src="early.js"></script>\n</head>\n<body>\n<nav><!--caret--></nav>\n<script src="site.js"></script>\n' +
    '</body>\n</html>\n', { files: { 'early.js': early, 'site.js': site } });
  const page = await session.newPage();
  try {
    await page.goto(session.url(path));
    await page.hover('#m1tlm0a');
    await popupsShown(page, 1);
    await page.hover('#kvpop_m1mn1 [data-pos="2"]');
    await popupsShown(page, 2);
    assert.deepEqual(await page.evaluate(() => [window.ver, window.pth, window.maxZ, window.state, window.lastm,
      window.docLoaded, window.navigate, window.addLoadHandler]), ['site 2.1', '/assets', 5, 'ready', 'shop', 'later', 'home', 0]);
    // The bar was set up all the same.
    assert.equal(await page.evaluate(() => document.querySelector('#m1mainKVMenu2')?.getAttribute('role')), 'menubar');
    const added = (await page.evaluate(namesAdded)).filter((n) => !generatedNames.test(n) && n !== 'state');
    assert.deepEqual(added, ['addLoadHandler', 'chgBg', 'coM', 'exM', 'f55', 'f58', 'kvRuntime', 'navigate']);
  } finally {
    await page.close();
  }
});
