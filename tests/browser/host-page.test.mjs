// The drop-down menu inside host pages that nobody here wrote: pages built on
// CSS frameworks, a page with a strict content security policy, printing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join, relative, sep } from 'node:path';
import { engine, launchBrowser, programWithBitmapSchemes, workFolder } from './lib/browser.mjs';

let session;
let program;
before(async () => {
  session = await launchBrowser();
  program = programWithBitmapSchemes();
});
after(async () => { if (session) await session.close(); });

// Generates the sample menu (hand-over file `ini`, form `mode`) and edits its
// page with `edit(html, folder)`; returns the page's path below the served folder.
function generate({ mode = '', ini = '', raw = null, edit = (html) => html } = {}) {
  const folder = mkdtempSync(join(workFolder(), 'page-'));
  const args = [folder, ...(mode ? [mode] : [])];
  if (raw) {
    ini += `[Raw]\r\n${Object.entries(raw).map(([k, v]) => `${k}=${v}\r\n`).join('')}`;
    args.push(`program=${program}`);
  }
  if (ini) {
    writeFileSync(join(folder, 'handover.ini'), ini);
    args.push(`ini=${join(folder, 'handover.ini')}`);
  }
  // The image plug-in's font libraries keep their caches to the end of the process.
  const env = { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' };
  const page = execFileSync(process.env.SAMPLE_MENU_PAGE, args, { encoding: 'utf8', env }).trim();
  writeFileSync(page, edit(readFileSync(page, 'latin1'), folder), 'latin1');
  return relative(workFolder(), page).split(sep).join('/');
}

// Runs in the page: the boxes of the bar, its items' elements (the cells or
// pictures) and the open pop-ups, relative to the bar's top left corner, and
// the pop-ups' fonts.
function geometry() {
  const bar = document.querySelector('.kvroot').getBoundingClientRect();
  const box = (el) => {
    const r = el.getBoundingClientRect();
    return [r.left - bar.left, r.top - bar.top, r.width, r.height].map((v) => Math.round(v));
  };
  const popups = Array.from(document.querySelectorAll('.kvpop')).filter((p) => p.style.visibility === 'visible');
  return {
    bar: [Math.round(bar.width), Math.round(bar.height)],
    items: Array.from(document.querySelectorAll('.kvroot td, .kvroot img')).map(box),
    popups: popups.map(box),
    fonts: popups.map((p) => {
      const a = p.querySelector('a');
      return [getComputedStyle(a).fontFamily, getComputedStyle(a).textDecorationLine];
    }),
  };
}

async function openBoth(page, item = '#m1tlm0a') {
  await page.hover(item);
  await page.waitFor(() => Array.from(document.querySelectorAll('.kvpop'))
    .filter((p) => p.style.visibility === 'visible').length === 1);
  await page.hover({ frame: null, selector: '#kvpop_m1mn1 [data-pos="2"]' });
  await page.waitFor(() => Array.from(document.querySelectorAll('.kvpop'))
    .filter((p) => p.style.visibility === 'visible').length === 2);
  // The nested pop-up is placed once it shows.
  await page.waitFor(() => document.getElementById('kvpop_m1mn1_2').getBoundingClientRect().width > 0);
}

function assertNear(actual, expected, what) {
  assert.equal(actual.length, expected.length, what);
  actual.forEach((box, i) => box.forEach((v, k) => {
    assert.ok(Math.abs(v - expected[i][k]) <= 1, `${what} ${i}: ${JSON.stringify(box)} against ${JSON.stringify(expected[i])}`);
  }));
}

const modules = process.env.BROWSER_MODULES;
const frameworks = [
  ['Bootstrap', 'bootstrap/dist/css/bootstrap.css'],
  ["Tailwind's preflight", 'tailwindcss/preflight.css'],
  ['Bulma', 'bulma/css/bulma.css'],
  ['Pico', '@picocss/pico/css/pico.css'],
  ['normalize.css', 'normalize.css/normalize.css'],
];
// What a framework must not change in the page around the menu: a table, a
// paragraph and a picture of the page's own.
const hostContent = '<table id="host-table"><tr><td>a</td><td>b</td></tr></table>' +
  '<p id="host-text">Some text of the page</p><svg id="host-svg" width="10" height="10"></svg>';

function hostStyles() {
  const read = (id, props) => props.map((p) => getComputedStyle(document.getElementById(id))[p]);
  return [read('host-table', ['width', 'borderCollapse', 'lineHeight']),
    read('host-text', ['lineHeight', 'fontFamily', 'marginTop']), read('host-svg', ['display', 'verticalAlign'])];
}

const forms = [
  { name: 'horizontal bar' },
  { name: 'vertical bar', mode: 'vertical' },
  { name: 'bitmap bar', raw: { gi2004: 1, gs2000: 'TestBar', gi2660: 1 } },
  { name: 'vertical bitmap bar', mode: 'vertical', raw: { gi2004: 1, gs2000: 'TestColumn', gi2660: 1 } },
  { name: 'image map', raw: { gi2004: 1, gs2000: 'TestBar', gi2660: 2 }, item: 'map[name="m1map"] area' },
];
for (const form of forms) {
  test(`CSS frameworks change neither the ${form.name} nor its pop-ups, and the menu changes nothing of the page (${engine})`, async () => {
    // The page with the menu, and the same page with only its own content:
    // the page's content looks the same in both.
    const measure = async (css) => {
      let plain = '';
      const path = generate({
        mode: form.mode,
        raw: form.raw,
        edit: (html, folder) => {
          let out = html.replace('</body>', `${hostContent}</body>`);
          if (css) {
            copyFileSync(join(modules, css), join(folder, 'framework.css'));
            out = out.replace('<head>', '<head>\n<link rel="stylesheet" href="framework.css" />');
          }
          writeFileSync(join(folder, 'plain.html'), out.replace(/<body>[\s\S]*<\/body>/, `<body>${hostContent}</body>`));
          plain = 'plain.html';
          return out;
        },
      });
      let alone;
      let page = await session.newPage();
      try {
        await page.goto(session.url(path.replace(/[^/]*$/, plain)));
        alone = await page.evaluate(hostStyles);
      } finally {
        await page.close();
      }
      page = await session.newPage();
      try {
        await page.goto(session.url(path));
        await openBoth(page, form.item);
        assert.deepEqual(await page.evaluate(hostStyles), alone, 'the page around the menu');
        return await page.evaluate(geometry);
      } finally {
        await page.close();
      }
    };
    const bare = await measure(null);
    for (const [name, css] of frameworks) {
      const shape = await measure(css);
      assertNear([shape.bar], [bare.bar], `${name}: bar`);
      assertNear(shape.items, bare.items, `${name}: item`);
      assertNear(shape.popups, bare.popups, `${name}: pop-up`);
    }
  });
}

// A page that allows scripts and styles from its own site only.
const strictPolicy = (html) => html.replace('<head>',
  "<head>\n<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'self'; style-src 'self'\" />");
const separate = '[Output]\r\nSeparateJS=True\r\n';

test(`under a strict content security policy the separate-file menu works by mouse and keyboard and keeps its look (${engine})`, async () => {
  const shapes = [];
  for (const edit of [(html) => html, strictPolicy]) {
    const page = await session.newPage();
    try {
      await page.goto(session.url(generate({ ini: separate, edit })));
      // The bar's cells have their colour (some engines get it back only
      // from the page's markup, read again).
      await page.waitFor(() => getComputedStyle(document.getElementById('m1tlm0')).backgroundColor === 'rgb(178, 207, 235)');
      await openBoth(page);
      shapes.push(await page.evaluate(geometry));
      assert.equal(await page.evaluate(() => document.getElementById('m1tlm0a').getAttribute('aria-expanded')), 'true');
      // Leaving the menu closes it.
      await page.move(900, 700);
      await page.waitFor(() => !Array.from(document.querySelectorAll('.kvpop')).some((p) => p.style.visibility === 'visible'));

      // The keyboard: into the bar, down into the pop-up, right into the nested one.
      await page.evaluate(() => document.getElementById('m1tlm0a').focus());
      await page.press('ArrowDown');
      await page.waitFor(() => document.activeElement && document.activeElement.textContent === 'Item');
      await page.press('ArrowDown');
      await page.press('ArrowRight');
      await page.waitFor(() => document.activeElement && document.activeElement.textContent === 'Item opened in a new window');
      await page.press('Escape');
      await page.press('Escape');
      await page.waitFor(() => document.activeElement && document.activeElement.id === 'm1tlm0a');
    } finally {
      await page.close();
    }
  }
  const [open, strict] = shapes;
  assertNear(strict.popups, open.popups, 'pop-up');
  assertNear([strict.bar], [open.bar], 'bar');
  assertNear(strict.items, open.items, 'item');
  assert.deepEqual(strict.fonts, open.fonts);
});

test(`under a strict content security policy a tap on a phone opens the separate-file menu (${engine})`, async () => {
  const page = await session.newPage();
  try {
    await page.setViewport(390, 844, true);
    await page.goto(session.url(generate({ ini: separate, edit: strictPolicy })));
    await page.tap('#m1tlm0a');
    await page.waitFor(() => {
      const p = document.getElementById('kvpop_m1mn1');
      return p && p.style.visibility === 'visible';
    });
    const shown = await page.evaluate(() => {
      const r = document.getElementById('kvpop_m1mn1').getBoundingClientRect();
      return [r.right <= innerWidth, r.height > 30, document.getElementById('m1tlm0a').getAttribute('aria-expanded')];
    });
    assert.deepEqual(shown, [true, true, 'true']);
    // A second tap on the folder closes it again.
    await page.tap('#m1tlm0a');
    await page.waitFor(() => document.getElementById('kvpop_m1mn1').style.visibility !== 'visible');
  } finally {
    await page.close();
  }
});

test(`open pop-ups are not printed over the page (${engine})`, async () => {
  const page = await session.newPage();
  try {
    await page.goto(session.url(generate()));
    await page.hover('#m1tlm0a');
    await page.waitFor(() => {
      const p = document.getElementById('kvpop_m1mn1');
      return p && p.style.visibility === 'visible';
    });
    // Whether the print rules hide it, asked of the runtime's own sheets.
    const hidden = await page.evaluate(() => {
      const popup = document.getElementById('kvpop_m1mn1');
      const sheets = [...document.styleSheets, ...(document.adoptedStyleSheets || [])];
      return sheets.some((sheet) => Array.from(sheet.cssRules).some((rule) => rule.media &&
        Array.from(rule.media).includes('print') && Array.from(rule.cssRules).some((inner) => popup.matches(inner.selectorText) &&
        inner.style.display === 'none' && inner.style.getPropertyPriority('display') === 'important')));
    });
    assert.equal(hidden, true);
  } finally {
    await page.close();
  }
});
