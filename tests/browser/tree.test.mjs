// The sample menu as a tree in a real browser: a folder opens and closes on
// a click on its picture, and an item follows its link.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { generateSamplePage, launchBrowser, newOfflinePage } from './lib/browser.mjs';

let session;
before(async () => { session = await launchBrowser(); });
after(async () => { if (session) await session.close(); });

test('a folder opens on click and an item follows its link', async () => {
  const { url } = generateSamplePage('tree');
  const { context, page } = await newOfflinePage(session.browser);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  try {
    await page.goto(url);
    const folder = page.locator('[id$="KVP"]', { hasText: 'Sample folder 1' });
    const folderId = await folder.getAttribute('id');
    const children = page.locator(`#${folderId.replace(/P$/, 'C')}`);
    await children.waitFor({ state: 'hidden' });

    const toggle = page.locator(`#M${folderId}`);
    const closedPicture = await toggle.getAttribute('src');
    await toggle.click();
    await children.waitFor({ state: 'visible' });
    assert.notEqual(await toggle.getAttribute('src'), closedPicture);
    assert.ok(await children.getByText('Subfolder').isVisible());

    // The nested folder opens the same way, and closing the outer one hides it.
    const sub = page.locator('[id$="KVP"]', { hasText: 'Subfolder' });
    const subId = await sub.getAttribute('id');
    await page.locator(`#M${subId}`).click();
    await page.getByText('Item opened in a new window').waitFor({ state: 'visible' });
    assert.equal(await page.getByText('Item opened in a new window').getAttribute('target'), '_blank');

    await toggle.click();
    await children.waitFor({ state: 'hidden' });
    await toggle.click();
    await children.waitFor({ state: 'visible' });

    await Promise.all([page.waitForURL('http://www.gnu.org/'), children.getByText('Item', { exact: true }).click()]);
    assert.equal(await page.title(), 'reached');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
