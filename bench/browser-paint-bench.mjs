// Page weight and first paint of a large generated drop-down menu, in its
// separate-script and inline forms, beside a pure-CSS menu of the same
// items (nested lists opened by :hover), in one browser engine. Two copies
// of the separate-script page show what the runtime adds: one whose runtime
// file is empty (the page still loads it) and one whose menu script does not
// load it (only the item arrays run). Prints figures; it checks nothing. Run
// it through browser-paint-bench.sh.
//
//   node browser-paint-bench.mjs [item count]...   (default 2000)
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { gzipSync } from 'node:zlib';
import { engine, generatePage, launchBrowser, workFolder } from '../tests/browser/lib/browser.mjs';

const counts = process.argv.slice(2).map(Number).filter((n) => n > 0);
const sizes = counts.length ? counts : [2000];
const runs = Number(process.env.BENCH_RUNS || 7);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const kb = (bytes) => `${(bytes / 1024).toFixed(1).padStart(7)} KB`;

// The same ten-way tree as the generated menu: the first ten items on the
// bar, item i (from 10 on) a child of item (i - 10) / 10.
function pureCssPage(count) {
  const folder = mkdtempSync(join(workFolder(), 'css-'));
  const children = Array.from({ length: count }, () => []);
  const top = [];
  for (let i = 0; i < count; i += 1) (i < 10 ? top : children[Math.floor((i - 10) / 10)]).push(i);
  const list = (items, cls) => `<ul class="${cls}">${items.map((i) =>
    `<li><a href="http://example.org/page${i}.htm" title="Status of item ${i}">Item ${i}</a>` +
    `${children[i].length ? list(children[i], 'sub') : ''}</li>`).join('')}</ul>`;
  const style = 'ul.bar,ul.sub{list-style:none;margin:0;padding:0}' +
    'ul.bar{display:inline-block;background:#000;padding:2px}ul.bar>li{display:inline-block;position:relative;background:#fff}' +
    'ul.sub li{position:relative}ul.sub{display:none;position:absolute;left:0;top:100%;width:110px;' +
    'background:#fff;border:2px solid #000;z-index:1000}ul.sub ul.sub{left:100%;top:0}' +
    'li:hover>ul.sub,li:focus-within>ul.sub{display:block}' +
    'ul.bar a{display:block;padding:3px 10px;font:12px Verdana,Arial,Helvetica,sans-serif;color:#003063;text-decoration:none}' +
    'ul.bar a:hover,ul.bar a:focus{color:blue}';
  writeFileSync(join(folder, 'index.html'), '<!DOCTYPE html><html lang="en"><head><meta charset="utf-8">' +
    `<meta name="viewport" content="width=device-width, initial-scale=1"><title></title><style>${style}</style>` +
    `</head><body><nav>${list(top, 'bar')}</nav></body></html>`);
  return { folder, path: relative(workFolder(), join(folder, 'index.html')) };
}

// A copy of the generated page in `page`, its runtime or menu script
// changed by `edit` (folder).
function pageCopy(page, edit) {
  const folder = mkdtempSync(join(workFolder(), 'copy-'));
  cpSync(page.folder, folder, { recursive: true });
  edit(folder);
  return { folder, path: relative(workFolder(), join(folder, 'index.html')) };
}
const emptyRuntime = (folder) => writeFileSync(join(folder, 'menu_dom.js'), '');
const withoutRuntime = (folder) => {
  for (const name of readdirSync(folder).filter((f) => f.endsWith('_scr.js'))) {
    const script = readFileSync(join(folder, name), 'utf8');
    writeFileSync(join(folder, name), script.split('\n').filter((line) => !line.includes('menu_dom.js')).join('\n'));
  }
  rmSync(join(folder, 'menu_dom.js'));
};

// What a visitor downloads: the page and its scripts, as stored and gzipped.
function weight(folder) {
  const files = readdirSync(folder).filter((f) => /\.(html?|js|css)$/.test(f));
  const bytes = files.reduce((sum, f) => sum + readFileSync(join(folder, f)).length, 0);
  const zipped = files.reduce((sum, f) => sum + gzipSync(readFileSync(join(folder, f)), { level: 9 }).length, 0);
  const runtime = files.includes('menu_dom.js') ? readFileSync(join(folder, 'menu_dom.js')) : null;
  return { bytes, zipped, runtime: runtime ? runtime.length : 0, runtimeZipped: runtime ? gzipSync(runtime, { level: 9 }).length : 0 };
}

// The first contentful paint, from the start of navigation; where an engine
// keeps no paint entries, the first animation frame after the page loaded.
function firstPaint() {
  return new Promise((done) => {
    const look = () => {
      const paint = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
      if (paint) { done({ at: paint.startTime, kind: 'fcp' }); return true; }
      return false;
    };
    if (look()) return;
    const fallback = () => requestAnimationFrame(() => { if (!look()) done({ at: performance.now(), kind: 'frame' }); });
    if (document.readyState === 'complete') setTimeout(fallback, 50);
    else addEventListener('load', () => setTimeout(fallback, 50));
  });
}

const session = await launchBrowser();
try {
  console.log(`engine ${engine}, median of ${runs} runs`);
  console.log('items  page                 weight   gzipped   runtime (gz)          first paint');
  for (const size of sizes) {
    const separate = generatePage(process.env.LARGE_MENU_PAGE, String(size));
    const inline = generatePage(process.env.LARGE_MENU_PAGE, String(size), 'inline');
    const css = pureCssPage(size);
    const pages = [['generated, script file', separate], ['generated, inline', inline],
      ['  empty runtime', pageCopy(separate, emptyRuntime)], ['  no runtime', pageCopy(separate, withoutRuntime)],
      ['pure CSS', css]];
    // The pages take turns, after one load of each that is not counted: the
    // browser's own warming up and the machine's changing load then weigh
    // on every page alike.
    const paints = pages.map(() => []);
    for (let run = -1; run < runs; run += 1) {
      for (let p = 0; p < pages.length; p += 1) {
        const page = await session.newPage();
        try {
          await page.goto(session.url(pages[p][1].path));
          const paint = await page.evaluate(firstPaint);
          if (run >= 0) paints[p].push(paint);
          const errors = await page.errors();
          if (errors.length) console.log(`  page errors: ${errors.join('; ')}`);
        } finally {
          await page.close();
        }
      }
    }
    const lines = pages.map(([name, { path }], p) => ({
      name, w: weight(join(workFolder(), dirname(path))),
      paint: median(paints[p].map((x) => x.at)), kind: paints[p][0].kind,
    }));
    const cssPaint = lines[lines.length - 1].paint;
    for (const { name, w, paint, kind } of lines) {
      const runtime = w.runtime ? `${kb(w.runtime)} (${kb(w.runtimeZipped).trim()})` : ''.padEnd(21);
      console.log(`${String(size).padEnd(7)}${name.padEnd(22)}${kb(w.bytes)}${kb(w.zipped)}   ${runtime}` +
        `${paint.toFixed(0).padStart(6)} ms ${kind}  ${(paint / cssPaint).toFixed(2)}x pure CSS`);
    }
  }
} finally {
  await session.close();
}
