// The sample drop-down menu in a real browser: pop-ups open on hover, nested
// pop-ups open from their folder, and items follow their links.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { generateSamplePage, launchBrowser, newOfflinePage } from './lib/browser.mjs';

let session;
before(async () => { session = await launchBrowser(); });
after(async () => { if (session) await session.close(); });

async function openSample(orientation) {
  const { url } = generateSamplePage(...(orientation ? [orientation] : []));
  const { context, page } = await newOfflinePage(session.browser);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  return { context, page, errors };
}

// The texts of the visible pop-up that holds `text`.
async function popupTexts(page, text) {
  const popup = page.locator('div[id^="kvpop_"]:visible', { hasText: text }).last();
  await popup.waitFor({ state: 'visible' });
  return (await popup.locator('[data-pos]').allInnerTexts()).map((t) => t.trim());
}

for (const orientation of ['', 'vertical']) {
  test(`hover opens the pop-ups and a click follows the link (${orientation || 'horizontal'})`, async () => {
    const { context, page, errors } = await openSample(orientation);
    try {
      await page.hover('#m1tlm0');
      assert.deepEqual(await popupTexts(page, 'Subfolder'), ['Item', 'Subfolder']);

      await page.locator('[data-pos]', { hasText: 'Subfolder' }).hover();
      assert.deepEqual(await popupTexts(page, 'Item opened in a new window'), ['Item opened in a new window']);
      const nested = page.locator('a', { hasText: 'Item opened in a new window' });
      assert.equal(await nested.getAttribute('target'), '_blank');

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
          font: [popup.fontFamily.replace(/ /g, ''), m1.attr[6]],
          hover: [cell.backgroundColor, rgb(m1.tlmHlBg)],
        };
      });
      for (const [name, [actual, wanted]] of Object.entries(look)) assert.equal(actual, wanted, name);

      // Leaving the menu closes its pop-ups after the close delay.
      await page.mouse.move(600, 500);
      await page.locator('div[id^="kvpop_"]:visible').first().waitFor({ state: 'hidden' });

      await page.hover('#m1tlm0');
      await page.locator('a', { hasText: /^Item$/ }).first().click();
      await page.waitForURL('http://www.gnu.org/');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
}
