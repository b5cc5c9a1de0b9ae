// Writes a screenshot of every top-level form of the drop-down menu with a
// pop-up and its nested pop-up open, in one engine (BROWSER_ENGINE), for a
// person to look at. Run it through scripts/menu-screenshots.sh.
//
//   node screenshots.mjs <output folder>
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { engine, launchBrowser, programWithBitmapSchemes, workFolder } from './lib/browser.mjs';

const out = process.argv[2];
if (!out) throw new Error('usage: node screenshots.mjs <output folder>');
mkdirSync(out, { recursive: true });

// A program folder with a bitmap scheme of a user's own, as the browser
// tests make it.
const program = programWithBitmapSchemes();

// The sample menu with the given "Raw" keys; the page's path below the
// served folder.
function generate(raw, mode) {
  const folder = mkdtempSync(join(workFolder(), 'page-'));
  const ini = join(folder, 'handover.ini');
  writeFileSync(ini, `[Raw]\r\n${Object.entries(raw).map(([k, v]) => `${k}=${v}\r\n`).join('')}`);
  const args = [folder, ...(mode ? [mode] : []), `ini=${ini}`, `program=${program}`];
  const env = { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' };
  const page = execFileSync(process.env.SAMPLE_MENU_PAGE, args, { encoding: 'utf8', env }).trim();
  return relative(workFolder(), page).split(sep).join('/');
}

const bitmapScheme = { gi2004: 1, gs2000: 'TestBar' };
// Each form (those of the drop-down forms test): the file name of its
// picture, its "Raw" keys, the frames of the bar and of the pop-ups (none:
// the page itself) and its first top-level item.
const forms = [
  { file: 'html-bar-horizontal', raw: {}, item: '#m1tlm0' },
  { file: 'html-bar-vertical', raw: {}, mode: 'vertical', item: '#m1tlm0' },
  { file: 'bitmap-table', raw: { ...bitmapScheme, gi2660: 1 }, item: '#m1tlm0' },
  { file: 'bitmap-image-map', raw: { ...bitmapScheme, gi2660: 2 }, item: 'map[name="m1map"] area' },
  { file: 'html-bar-kept-in-sight', raw: { gi3044: 1, gi3048: 5 }, item: '#m1tlm0', scroll: true },
  { file: 'html-bar-built-by-script', raw: { gi2964: 1 }, item: '#m1tlm0' },
  { file: 'frameset', raw: { gs2700: 'menu', gs2532: 'content' }, item: '#m1tlm0', bar: 'menu', popups: 'content' },
  { file: 'frameset-popups-in-menu-frame', raw: { gs2700: 'menu', gs2532: 'menu' }, mode: 'vertical', item: '#m1tlm0',
    bar: 'menu', popups: 'menu' },
];

// Marks the cell holding `text` in the last pop-up shown in the window of
// frame `frame` (or the page) with the id "shot-mark"; false while there is none.
const markCell = (frame, text) => {
  const w = frame ? window.frames[frame] : window;
  const shown = Array.from(w.document.querySelectorAll('div[id^="kvpop_"]'))
    .filter((p) => p.offsetHeight > 0 && w.getComputedStyle(p).visibility !== 'hidden');
  if (!shown.length) return false;
  const cell = Array.from(shown[shown.length - 1].querySelectorAll('[data-pos]'))
    .find((c) => c.textContent.trim() === text);
  if (!cell) return false;
  for (const old of w.document.querySelectorAll('#shot-mark')) old.removeAttribute('id');
  cell.id = 'shot-mark';
  return true;
};
const at = (frame, selector) => (frame ? { frame, selector } : selector);

const session = await launchBrowser();
const failed = [];
try {
  for (const form of forms) {
    const file = join(out, `${form.file}-${engine}.png`);
    const page = await session.newPage();
    try {
      await page.goto(session.url(generate(form.raw, form.mode)));
      if (form.scroll) {
        await page.evaluate(() => { document.body.style.height = '3000px'; window.scrollTo(0, 600); });
        await new Promise((done) => setTimeout(done, 300));
      }
      await page.hover(at(form.bar, form.item));
      await page.waitFor(markCell, form.popups || null, 'Subfolder');
      // Along the folder's row first, as a visitor moves into the pop-up.
      const cell = await page.box(at(form.popups, '#shot-mark'));
      await page.move(cell.x + cell.width / 2, cell.y + cell.height / 2);
      await page.waitFor(markCell, form.popups || null, 'Item opened in a new window');
      await new Promise((done) => setTimeout(done, 300));  // effects settle
      await page.screenshot(file);
      console.log(file);
    } catch (e) {
      failed.push(`${form.file}: ${e.message}`);
      try {
        await page.screenshot(file);
        console.log(`${file} (as it was when it failed)`);
      } catch {
        // Nothing to show.
      }
    } finally {
      await page.close();
    }
  }
} finally {
  await session.close();
}
if (failed.length) {
  console.error(`Failed (${engine}):\n  ${failed.join('\n  ')}`);
  process.exitCode = 1;
}
