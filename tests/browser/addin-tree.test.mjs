// A tree menu inserted with the page editor's add-in into pages of a site's
// own: the site's styles leave its lines as they are, and its runtime keeps
// its names to itself.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { engine, launchBrowser, workFolder } from './lib/browser.mjs';
import { insertWithAddin } from './lib/addin.mjs';

let session;
before(async () => { session = await launchBrowser(); });
after(async () => { if (session) await session.close(); });

const page = (head, body = '') => '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n' +
  `<title>Site</title>\n${head}</head>\n<body>\n<aside><!--caret--></aside>\n${body}</body>\n</html>\n`;

// Runs in the page once the tree is ready: the heights of the lines shown.
function lineHeights() {
  return Array.from(document.querySelectorAll('[role="tree"] [role="treeitem"]'))
    .filter((line) => line.getClientRects().length > 0)
    .map((line) => Math.round(line.getBoundingClientRect().height));
}

// Opens the page once its tree is ready and runs each of `reads` in it.
async function open(path, ...reads) {
  const tab = await session.newPage();
  try {
    await tab.goto(session.url(path));
    await tab.waitFor(() => document.querySelector('[role="tree"] [role="treeitem"]') !== null);
    const results = [];
    for (const read of reads) results.push(await tab.evaluate(read));
    return reads.length === 1 ? results[0] : results;
  } finally {
    await tab.close();
  }
}

test(`the tree's lines keep their height in pages with a line height or a framework of their own (${engine})`, async () => {
  const plain = await open(insertWithAddin(page(''), { args: ['tree'] }), lineHeights);
  assert.ok(plain.length >= 2, JSON.stringify(plain));
  const bootstrap = readFileSync(join(process.env.BROWSER_MODULES, 'bootstrap/dist/css/bootstrap.css'), 'latin1');
  const hosts = [
    ['a line height of 21px', page('<link rel="stylesheet" href="site.css">\n'), { 'site.css': 'body{line-height:21px}' }],
    ['Bootstrap', page('<link rel="stylesheet" href="site.css">\n'), { 'site.css': bootstrap }],
  ];
  for (const [name, html, files] of hosts) {
    const heights = await open(insertWithAddin(html, { args: ['tree'], files }), lineHeights);
    assert.deepEqual(heights, plain, name);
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

// The variables of the tree's generated script block.
const generatedNames = /^(ver|n0\d|dynPref|imf\d?|syncEl|singleFolder|autoSync|syncBgColor|syncTxColor|doAutoSync|nDays)$/;

test(`the tree's runtime adds only the functions the tree calls and its one name, and keeps the page's own (${engine})`, async () => {
  // A site's script before the tree, with names of the kind a runtime uses.
  const site = 'var kvStart = "site";\nfunction kvToggle() { return "site"; }\n';
  const path = insertWithAddin(page('<script src="site.js"></script>\n'), { args: ['tree'], files: { 'site.js': site } });
  const [own, names] = await open(path, () => [window.kvStart, window.kvToggle()], namesAdded);
  assert.deepEqual(own, ['site', 'site']);
  const added = names.filter((n) => !generatedNames.test(n) && !['kvStart', 'kvToggle'].includes(n));
  assert.deepEqual(added, ['addLoadHandler', 'f55', 'itemHL', 'kvRuntime', 'navigate', 'p06', 'synchronize']);
});

test(`under a strict policy a tree that follows the page shown goes on following it (${engine})`, async () => {
  // The tree's script block moved into a file of the site's own, set to
  // follow the page every two seconds, under a policy that refuses eval.
  const path = insertWithAddin(page(''), { args: ['tree'] });
  const file = join(workFolder(), path);
  let html = readFileSync(file, 'latin1');
  const block = /<script type="text\/javascript">\r?\n<!--\r?\n([\s\S]*?)\r?\n\/\/-->\r?\n<\/script>/.exec(html);
  assert.ok(block, 'the tree script block');
  writeFileSync(join(file, '..', 'tree.js'), block[1].replace(/var autoSync = \d+;/, 'var autoSync = 2;'), 'latin1');
  html = html.replace(block[0], () => '<script src="tree.js"></script>').replace('<head>',
    '<head>\n<meta http-equiv="Content-Security-Policy" content="script-src \'self\'; style-src \'self\'">');
  writeFileSync(file, html, 'latin1');
  // The first call answers; a busy machine may run the timer late.
  const calls = await open(path, () => new Promise((done) => {
    let n = 0;
    const own = window.synchronize;
    window.synchronize = (...args) => {
      n += 1;
      setTimeout(() => done(n), 0);
      return own(...args);
    };
    setTimeout(() => done(n), 20000);
  }));
  assert.ok(calls >= 1, `synchronised ${calls} times`);
});
