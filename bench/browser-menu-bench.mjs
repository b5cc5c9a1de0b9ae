// Page ready and first pop-up of large drop-down menus in a browser engine
// (Chromium unless BROWSER_ENGINE says otherwise). Prints figures; it
// checks nothing. Run it through browser-menu-bench.sh.
//
//   node browser-menu-bench.mjs [item count]...   (default 1000 10000 100000)
import { engine, generatePage, launchBrowser } from '../tests/browser/lib/browser.mjs';

const counts = process.argv.slice(2).map(Number).filter((n) => n > 0);
const sizes = counts.length ? counts : [1000, 10000, 100000];
const runs = Number(process.env.BENCH_RUNS || 5);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const ms = (value) => `${value.toFixed(1).padStart(8)} ms`;

// Runs in the page once it has loaded: the navigation's figures, and a
// watch on the first top-level item that notes when its pop-up shows.
function prepare() {
  const nav = performance.getEntriesByType('navigation')[0];
  const popups = () => Array.from(document.querySelectorAll('div[id^="kvpop_"]'));
  const shown = () => popups().some((p) => p.offsetHeight > 0 && getComputedStyle(p).visibility !== 'hidden');
  const bench = { over: 0, shown: 0 };
  window.__bench = bench;
  document.getElementById('m1tlm0').addEventListener('mouseover', () => {
    if (!bench.over) bench.over = performance.now();
  }, true);
  // A change that shows the pop-up is seen as soon as it is made; the time
  // includes the layout that offsetHeight forces.
  new MutationObserver(() => {
    if (bench.over && !bench.shown && shown()) bench.shown = performance.now();
  }).observe(document.documentElement, { subtree: true, childList: true, attributes: true });
  return {
    responseEnd: nav.responseEnd,
    domContentLoaded: nav.domContentLoadedEventEnd,
    loadStart: nav.loadEventStart,
    loadEnd: nav.loadEventEnd,
    popupsBuilt: popups().length,
    scriptBytes: performance.getEntriesByType('resource').filter((r) => /_scr\.js$/.test(r.name))
      .reduce((sum, r) => sum + (r.decodedBodySize || 0), 0),
  };
}

const session = await launchBrowser();
try {
  console.log(`engine ${engine}, median of ${runs} runs; times from the start of navigation unless said`);
  console.log('items     DOM ready       load  load handlers  first pop-up  pop-ups before/after');
  for (const size of sizes) {
    const { path } = generatePage(process.env.LARGE_MENU_PAGE, String(size));
    const figures = [];
    for (let run = 0; run < runs; run += 1) {
      const page = await session.newPage();
      try {
        await page.move(900, 700);
        await page.goto(session.url(path));
        const ready = await page.evaluate(prepare);
        await page.hover('#m1tlm0');
        const open = await page.waitFor(() => window.__bench.shown && window.__bench);
        const after = await page.evaluate(() => document.querySelectorAll('div[id^="kvpop_"]').length);
        figures.push({ ...ready, popup: open.shown - open.over, after });
        const errors = await page.errors();
        if (errors.length) console.log(`  page errors: ${errors.join('; ')}`);
      } finally {
        await page.close();
      }
    }
    const pick = (f) => median(figures.map(f));
    console.log(`${String(size).padEnd(7)}${ms(pick((f) => f.domContentLoaded))}${ms(pick((f) => f.loadEnd))}` +
      `${ms(pick((f) => f.loadEnd - f.loadStart))}   ${ms(pick((f) => f.popup))}` +
      `        ${figures[0].popupsBuilt}/${figures[0].after}`);
  }
} finally {
  await session.close();
}
