// The sample menu as a tree in a real browser: a folder opens and closes on
// a click on its picture, and an item follows its link.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { engine, generateSamplePage, launchBrowser } from './lib/browser.mjs';

let session;
before(async () => { session = await launchBrowser(); });
after(async () => { if (session) await session.close(); });

// The id of the folder row whose text is `text`.
const folderId = (text) => `Array.from(document.querySelectorAll('[id$="KVP"]')).find((e) => e.textContent.trim() === ${JSON.stringify(text)}).id`;

test(`a folder opens on click and an item follows its link (${engine})`, async () => {
  const { path } = generateSamplePage('tree');
  const page = await session.newPage();
  try {
    await page.goto(session.url(path));
    const ids = await page.evaluate((f1, f2) => [eval(f1), eval(f2)], folderId('Sample folder 1'), folderId('Subfolder'));
    const [outer, sub] = ids;
    const children = `#${outer.replace(/P$/, 'C')}`;
    assert.equal(await page.visible(children), false);

    const closedPicture = await page.evaluate((id) => document.getElementById(`M${id}`).getAttribute('src'), outer);
    await page.click(`#M${outer}`);
    await page.waitFor((sel) => document.querySelector(sel).offsetHeight > 0, children);
    assert.notEqual(await page.evaluate((id) => document.getElementById(`M${id}`).getAttribute('src'), outer), closedPicture);

    // The nested folder opens the same way, and closing the outer one hides it.
    await page.click(`#M${sub}`);
    const nested = await page.waitFor(() => {
      const a = Array.from(document.querySelectorAll('a')).find((e) => e.textContent.trim() === 'Item opened in a new window');
      return a && a.offsetHeight > 0 && a.getAttribute('target');
    });
    assert.equal(nested, '_blank');

    await page.click(`#M${outer}`);
    await page.waitFor((sel) => document.querySelector(sel).offsetHeight === 0, children);
    await page.click(`#M${outer}`);
    await page.waitFor((sel) => document.querySelector(sel).offsetHeight > 0, children);

    const item = await page.evaluate((sel) => {
      const a = Array.from(document.querySelectorAll(`${sel} a`)).find((e) => e.textContent.trim() === 'Item');
      a.id = 'test-item';
      return a.href;
    }, children);
    assert.equal(item, 'http://www.gnu.org/');
    await page.click('#test-item');
    await page.waitForUrl('http://www.gnu.org/');
    assert.equal(await page.title(), 'reached');
    assert.deepEqual(await page.errors(), []);
  } finally {
    await page.close();
  }
});
