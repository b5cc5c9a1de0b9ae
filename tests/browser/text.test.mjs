// Captions in several scripts, made from an XML structure file, read right in
// a real browser however the page is served: as UTF-8, as Windows-1252 or
// with no charset, stand-alone and inside template pages of either
// encoding. A link holding '"' and '\' reaches its anchor as written.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { engine, launchBrowser, workFolder } from './lib/browser.mjs';

const top = ['Über uns', '日本語'];
const popup = ['Москва', 'Café “Süd”', '🍕 Pizza'];
const quotedLink = 'say"hi\\x.htm';

const escapeXml = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');
const node = (text, href, children = '') =>
  `<node href="${escapeXml(href)}"><text>${escapeXml(text)}</text>${children}</node>`;
const structure = '<?xml version="1.0" encoding="UTF-8"?>\n<sitemap>' +
  node(top[0], 'about.htm', node(popup[0], quotedLink) + node(popup[1], 'cafe.htm') + node(popup[2], 'pizza.htm')) +
  node(top[1], 'ja.htm') + '</sitemap>\n';

let session;
before(async () => { session = await launchBrowser(); });
after(async () => { if (session) await session.close(); });

// Generates the menu of `structure` into a new folder; `raw` are hand-over
// "Raw" keys. Returns the folder and the page's path below the served folder.
function generate(mode = '', raw = {}) {
  const folder = mkdtempSync(join(workFolder(), 'text-'));
  const xml = join(folder, 'menu.xml');
  writeFileSync(xml, structure, 'utf8');
  const ini = join(folder, 'handover.ini');
  writeFileSync(ini, `[Raw]\r\n${Object.entries(raw).map(([k, v]) => `${k}=${v}\r\n`).join('')}`, 'utf8');
  const args = [folder, ...(mode ? [mode] : []), `xml=${xml}`, `ini=${ini}`];
  const page = execFileSync(process.env.SAMPLE_MENU_PAGE, args, { encoding: 'utf8' }).trim();
  return { folder, path: relative(workFolder(), page).split(sep).join('/') };
}

// A template page of its own text in `encoding`, with the place for the menu.
function template(folder, encoding) {
  const charset = encoding === 'latin1' ? 'windows-1252' : 'utf-8';
  const own = encoding === 'latin1' ? 'Grüße aus München' : 'Grüße aus München — 東京';
  const path = join(folder, `template-${charset}.html`);
  writeFileSync(path, Buffer.from(`<!DOCTYPE html>\n<html><head><meta charset="${charset}"><title>${own}</title>` +
    `</head>\n<body>\n<p id="own">${own}</p>\n<!--menu here-->\n</body></html>\n`, encoding));
  return { path, own, charset };
}

const topTexts = (page) => page.evaluate(() => Array.from(document.querySelectorAll('[id^="m1tlm"][id$="a"]'))
  .map((a) => a.textContent.trim()));

// Opens the first top-level item's pop-up; its texts and the links as the
// anchors hold them.
async function openPopup(page) {
  await page.hover('#m1tlm0');
  return page.waitFor(() => {
    const shown = Array.from(document.querySelectorAll('div[id^="kvpop_"]'))
      .filter((p) => p.offsetHeight > 0 && getComputedStyle(p).visibility !== 'hidden');
    if (!shown.length) return null;
    const cells = Array.from(shown[0].querySelectorAll('[data-pos]'));
    return {
      texts: cells.map((c) => c.textContent.trim()),
      links: cells.map((c) => { const a = c.querySelector('a'); return a ? a.getAttribute('href') : null; }),
    };
  });
}

test(`a drop-down menu reads right served in any charset (${engine})`, async () => {
  const { path } = generate();
  const page = await session.newPage();
  try {
    for (const charset of ['utf-8', 'windows-1252', null]) {
      session.server.setCharset(charset);
      await page.goto(session.url(path));
      assert.deepEqual(await topTexts(page), top, `top level, ${charset}`);
      const shown = await openPopup(page);
      assert.deepEqual(shown.texts, popup, `pop-up, ${charset}`);
      assert.deepEqual(shown.links, [quotedLink, 'cafe.htm', 'pizza.htm'], `links, ${charset}`);
      assert.deepEqual(await page.errors(), []);
      await page.move(600, 500);
    }
  } finally {
    session.server.setCharset(null);
    await page.close();
  }
});

test(`a tree menu reads right served in any charset (${engine})`, async () => {
  const { path } = generate('tree');
  const page = await session.newPage();
  try {
    for (const charset of ['utf-8', 'windows-1252', null]) {
      session.server.setCharset(charset);
      await page.goto(session.url(path));
      const texts = await page.evaluate(() => Array.from(document.querySelectorAll('[role="treeitem"]'))
        .map((line) => line.textContent.trim()));
      for (const text of [...top, ...popup]) assert.ok(texts.includes(text), `${text}, ${charset}: ${texts}`);
      const link = await page.evaluate((text) => Array.from(document.querySelectorAll('a'))
        .find((a) => a.textContent.trim() === text).getAttribute('href'), popup[0]);
      assert.equal(link, quotedLink, `link, ${charset}`);
      assert.deepEqual(await page.errors(), []);
    }
  } finally {
    session.server.setCharset(null);
    await page.close();
  }
});

for (const encoding of ['utf8', 'latin1']) {
  test(`the menu inside a ${encoding === 'utf8' ? 'UTF-8' : 'Windows-1252'} template page reads right (${engine})`, async () => {
    const folder = mkdtempSync(join(workFolder(), 'template-'));
    const page0 = template(folder, encoding);
    const { path } = generate('', { gi3204: 1, gs2724: page0.path, gs3196: '<!--menu here-->', gs2708: 'x', gi2716: 0 });
    const page = await session.newPage();
    try {
      // The page as its server would say it is, and as a server that says nothing.
      for (const charset of [page0.charset, null]) {
        session.server.setCharset(charset);
        await page.goto(session.url(path));
        assert.equal(await page.evaluate(() => document.getElementById('own').textContent), page0.own, `${charset}`);
        assert.deepEqual(await topTexts(page), top, `top level, ${charset}`);
        assert.deepEqual((await openPopup(page)).texts, popup, `pop-up, ${charset}`);
        assert.deepEqual(await page.errors(), []);
        await page.move(600, 500);
      }
    } finally {
      session.server.setCharset(null);
      await page.close();
    }
  });
}
