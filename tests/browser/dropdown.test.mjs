// The sample drop-down menu in a real browser: pop-ups open on hover, nested
// pop-ups open from their folder, and items follow their links.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { engine, generateSamplePage, launchBrowser } from './lib/browser.mjs';

let session;
before(async () => { session = await launchBrowser(); });
after(async () => { if (session) await session.close(); });

// The texts of the last visible pop-up that holds `text`; marks the cell
// holding `mark` with the id "test-mark".
const popupTexts = (page, text, mark = null) => page.waitFor((wanted, marked) => {
  const shown = Array.from(document.querySelectorAll('div[id^="kvpop_"]'))
    .filter((p) => p.offsetHeight > 0 && getComputedStyle(p).visibility !== 'hidden' && p.textContent.includes(wanted));
  if (!shown.length) return null;
  const cells = Array.from(shown[shown.length - 1].querySelectorAll('[data-pos]'));
  for (const old of document.querySelectorAll('#test-mark')) old.removeAttribute('id');
  const hit = cells.find((c) => c.textContent.trim() === marked);
  if (hit) hit.id = 'test-mark';
  return cells.map((c) => c.textContent.trim());
}, text, mark);

for (const orientation of ['', 'vertical']) {
  test(`hover opens the pop-ups and a click follows the link (${orientation || 'horizontal'}, ${engine})`, async () => {
    const { path } = generateSamplePage(...(orientation ? [orientation] : []));
    const page = await session.newPage();
    try {
      await page.goto(session.url(path));
      await page.hover('#m1tlm0');
      assert.deepEqual(await popupTexts(page, 'Subfolder', 'Subfolder'), ['Item', 'Subfolder']);

      await page.hover('#test-mark');
      assert.deepEqual(await popupTexts(page, 'Item opened in a new window'), ['Item opened in a new window']);
      const target = await page.evaluate(() => Array.from(document.querySelectorAll('a'))
        .find((a) => a.textContent.trim() === 'Item opened in a new window').getAttribute('target'));
      assert.equal(target, '_blank');

      // The settings' colours and fonts apply to the pop-ups and the hovered cell.
      const look = await page.evaluate(() => {
        const rgb = (colour) => {
          const probe = document.createElement('span');
          probe.style.color = colour;
          document.body.appendChild(probe);
          const value = getComputedStyle(probe).color;
          probe.remove();
          return value;
        };
        const popup = getComputedStyle(document.querySelector('div[id^="kvpop_"]'));
        const cell = getComputedStyle(document.getElementById('m1tlm0'));
        return {
          border: [popup.borderTopColor, rgb(m1.borderCol)],
          background: [popup.backgroundColor, rgb(m1.attr[4])],
          font: [popup.fontFamily.replace(/[ "]/g, ''), m1.attr[6].replace(/[ "]/g, '')],
          hover: [cell.backgroundColor, rgb(m1.tlmHlBg)],
        };
      });
      for (const [name, [actual, wanted]] of Object.entries(look)) assert.equal(actual, wanted, name);

      // Leaving the menu closes its pop-ups after the close delay.
      await page.move(600, 500);
      await page.waitFor(() => Array.from(document.querySelectorAll('div[id^="kvpop_"]'))
        .every((p) => p.offsetHeight === 0 || getComputedStyle(p).visibility === 'hidden'));

      await page.hover('#m1tlm0');
      await popupTexts(page, 'Subfolder', 'Item');
      await page.click('#test-mark a');
      await page.waitForUrl('http://www.gnu.org/');
      assert.deepEqual(await page.errors(), []);
    } finally {
      await page.close();
    }
  });
}
