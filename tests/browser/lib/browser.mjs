// Shared by the browser tests: generating a sample page with the real
// generator and opening it in Debian's Chromium, headless, with a fresh
// profile and no network beyond the test's own pages.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const modules = process.env.BROWSER_MODULES;
if (!modules) throw new Error('BROWSER_MODULES is not set (run the test through ctest)');
const { chromium } = createRequire(join(modules, 'index.js'))('playwright-core');

// Generates the sample menu into a new folder; returns the page's file URL.
export function generateSamplePage(...options) {
  const base = process.env.BROWSER_WORK || join(tmpdir(), 'velliard-browser');
  mkdirSync(base, { recursive: true });
  const folder = mkdtempSync(join(base, 'page-'));
  const page = execFileSync(process.env.SAMPLE_MENU_PAGE, [folder, ...options], { encoding: 'utf8' }).trim();
  return { folder, url: pathToFileURL(page).href };
}

// A headless Chromium. playwright gives every launch a new temporary
// profile of its own and removes it on close.
export async function launchBrowser() {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    timeout: 60000,
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
    ],
  });
  return {
    browser,
    async close() {
      await browser.close();
    },
  };
}

// A page on which every request to the web is answered with a small page of
// its own, so that following a link never leaves the machine.
export async function newOfflinePage(browser) {
  const context = await browser.newContext();
  context.setDefaultTimeout(15000);
  await context.route(/^https?:/, (route) =>
    route.fulfill({ status: 200, contentType: 'text/html', body: '<title>reached</title><p>reached</p>' }));
  return { context, page: await context.newPage() };
}
