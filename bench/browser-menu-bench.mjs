// Page ready and first pop-up of large drop-down menus, and one pop-up of
// many items shown and shown again, in a browser engine (Chromium unless
// BROWSER_ENGINE says otherwise). Prints figures; it checks nothing. Run it
// through browser-menu-bench.sh.
//
//   node browser-menu-bench.mjs [item count]...   (default 1000 10000 100000)
import { engine, generatePage, launchBrowser } from '../tests/browser/lib/browser.mjs';

const counts = process.argv.slice(2).map(Number).filter((n) => n > 0);
const sizes = counts.length ? counts : [1000, 10000, 100000];
const runs = Number(process.env.BENCH_RUNS || 5);
const popupItems = Number(process.env.BENCH_POPUP ?? 10000);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const ms = (value) => `${value.toFixed(1).padStart(8)} ms`;

// Runs in the page once it has loaded: the navigation's figures, and a
// watch on the first top-level item that notes when the pointer enters it
// and when its pop-up has been drawn.
function prepare() {
  const nav = performance.getEntriesByType('navigation')[0];
  const popups = () => Array.from(document.querySelectorAll('div[id^="kvpop_"]'));
  const shown = () => popups().some((p) => p.offsetHeight > 0 && getComputedStyle(p).visibility !== 'hidden');
  const bench = { over: 0, shown: 0 };
  window.__bench = bench;
  document.getElementById('m1tlm0').addEventListener('mouseover', () => {
    if (!bench.over) bench.over = performance.now();
  }, true);
  // The pop-up is on the screen once the frame that holds it has been
  // drawn: a task queued from that frame's animation callback runs after it.
  new MutationObserver(() => {
    if (!bench.over || bench.seen || !shown()) return;
    bench.seen = true;
    requestAnimationFrame(() => setTimeout(() => { bench.shown = performance.now(); }, 0));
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

// Hovers the first top-level item and waits until its pop-up has been drawn;
// returns the time from entering the item.
async function showPopup(page) {
  await page.evaluate(() => { Object.assign(window.__bench, { over: 0, shown: 0, seen: false }); });
  await page.hover('#m1tlm0');
  const open = await page.waitFor(() => window.__bench.shown && window.__bench);
  return open.shown - open.over;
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
        const popup = await showPopup(page);
        const after = await page.evaluate(() => document.querySelectorAll('div[id^="kvpop_"]').length);
        figures.push({ ...ready, popup, after });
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

  if (popupItems > 0) {
    // One folder of many items: the pop-up from entering its folder until it
    // is drawn, the first time and again after it closed.
    const { path } = generatePage(process.env.LARGE_MENU_PAGE, String(popupItems), 'popup');
    const figures = [];
    for (let run = 0; run < runs; run += 1) {
      const page = await session.newPage();
      try {
        await page.move(900, 700);
        await page.goto(session.url(path));
        await page.evaluate(prepare);
        const first = await showPopup(page);
        await page.move(900, 700);
        await page.evaluate(() => window.exM(window.m1, 'none', '', undefined));
        const again = await showPopup(page);
        figures.push({ first, again });
        const errors = await page.errors();
        if (errors.length) console.log(`  page errors: ${errors.join('; ')}`);
      } finally {
        await page.close();
      }
    }
    console.log(`one pop-up of ${popupItems} items: shown in${ms(median(figures.map((f) => f.first)))}, ` +
      `shown again in${ms(median(figures.map((f) => f.again)))}`);
  }
} finally {
  await session.close();
}
