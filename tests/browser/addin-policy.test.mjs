// A drop-down menu inserted with the page editor's add-in into a page under
// the site's strict content security policy.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { engine, launchBrowser, programWithBitmapSchemes } from './lib/browser.mjs';
import { insertWithAddin } from './lib/addin.mjs';

let session;
let program;
before(async () => {
  session = await launchBrowser();
  program = programWithBitmapSchemes();
});
after(async () => { if (session) await session.close(); });

// Waits until `n` pop-ups show.
const popupsShown = (page, n) => page.waitFor((k) => Array.from(document.querySelectorAll('.kvpop'))
  .filter((p) => p.style.visibility === 'visible').length === k, n);

// A page of a public service's kind: its policy allows nothing but files of
// its own site, no inline script or style, no eval.
const policyPage = '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n' +
  '<meta http-equiv="Content-Security-Policy" content="default-src \'self\'; script-src \'self\'; ' +
  'style-src \'self\'; img-src \'self\' data:; font-src \'self\'; object-src \'none\'; base-uri \'self\'; ' +
  'form-action \'self\'">\n<title>Apply for a licence</title>\n</head>\n<body>\n<header>\n' +
  '<div class="service-navigation"><!--caret--></div>\n</header>\n<main><h1>Apply for a licence</h1></main>\n' +
  '</body>\n</html>\n';

const bitmapBar = '[Raw]\r\ngi2004=1\r\ngs2000=TestBar\r\ngi2660=1\r\n';
for (const form of [{ name: 'drop-down bar' }, { name: 'bitmap bar', bitmap: true }]) {
  test(`a ${form.name} inserted with the add-in works under a strict policy by mouse and keyboard (${engine})`, async () => {
    const path = insertWithAddin(policyPage, form.bitmap ? { args: [`program=${program}`], ini: bitmapBar } : {});
    const page = await session.newPage();
    try {
      await page.goto(session.url(path));
      await page.hover('#m1tlm0a');
      await popupsShown(page, 1);
      assert.equal(await page.evaluate(() => document.getElementById('m1tlm0a').getAttribute('aria-expanded')), 'true');
      await page.move(900, 700);
      await popupsShown(page, 0);

      await page.evaluate(() => document.getElementById('m1tlm0a').focus());
      await page.press('ArrowDown');
      await page.waitFor(() => document.activeElement && document.activeElement.textContent === 'Item');
      await page.press('Escape');
      await page.waitFor(() => document.activeElement && document.activeElement.id === 'm1tlm0a');

      // Nothing the policy refuses is asked for: no eval, and a click on a
      // folder without a link of its own follows no script address.
      await page.click('#m1tlm0a');
      await page.evaluate(() => new Promise((done) => { setTimeout(done, 200); }));
      assert.deepEqual((await page.errors()).filter((e) => /JavaScript URL|JavaScript eval|evaluate a string/i.test(e)), []);
    } finally {
      await page.close();
    }
  });
}

