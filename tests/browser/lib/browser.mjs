// Shared by the browser tests: generating a sample page with the real
// generator, serving it over 127.0.0.1 and driving it in one of three
// engines through one small API:
//   chromium  Debian's Chromium, headless, through puppeteer-core (CDP)
//   firefox   Debian's Firefox ESR, headless, through puppeteer-core (WebDriver BiDi)
//   webkit    Debian's WebKitWebDriver and its MiniBrowser, through
//             selenium-webdriver (needs a display: run it under xvfb-run)
// The engine is BROWSER_ENGINE (chromium when unset). No browser is
// downloaded; every engine gets a fresh profile of its own.
//
// The same local server is the pages' web server and every engine's HTTP
// proxy: a request for any other site is answered with a small page titled
// "reached", so that following a link never leaves the machine and a test can
// still see where it went. Pages are always served, never opened as files:
// WebKit parses a local file with the XHTML doctype as XML.
import { execFileSync, spawn } from 'node:child_process';
import {
  cpSync, createReadStream, existsSync, mkdtempSync, mkdirSync, renameSync, rmSync, statSync, writeFileSync,
} from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { extname, join, relative, resolve, sep } from 'node:path';

const modules = process.env.BROWSER_MODULES;
if (!modules) throw new Error('BROWSER_MODULES is not set (run the test through ctest)');
const requireModule = createRequire(join(modules, 'index.js'));

export const engines = ['chromium', 'firefox', 'webkit'];
export const engine = process.env.BROWSER_ENGINE || 'chromium';
if (!engines.includes(engine)) throw new Error(`unknown BROWSER_ENGINE "${engine}"`);

// The folder that the session's server serves; every generated page lies below it.
export function workFolder() {
  const base = resolve(process.env.BROWSER_WORK || join(tmpdir(), 'velliard-browser'));
  mkdirSync(base, { recursive: true });
  return base;
}

// Runs a page generator `tool` (it prints the page's path) into a new
// folder below the work folder.
// A short silent sound of 8-bit samples, written into the test's work
// folder under `name`; returns its path.
export function silentSoundFile(name) {
  const samples = 800;
  const wav = Buffer.alloc(44 + samples, 128);
  wav.write('RIFF', 0);
  wav.writeUInt32LE(36 + samples, 4);
  wav.write('WAVEfmt ', 8);
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(1, 22);
  wav.writeUInt32LE(8000, 24);
  wav.writeUInt32LE(8000, 28);
  wav.writeUInt16LE(1, 32);
  wav.writeUInt16LE(8, 34);
  wav.write('data', 36);
  wav.writeUInt32LE(samples, 40);
  const path = join(workFolder(), name);
  writeFileSync(path, wav);
  return path;
}

export function generatePage(tool, ...options) {
  return generate(tool, options);
}

function generate(tool, options) {
  const folder = mkdtempSync(join(workFolder(), 'page-'));
  const page = execFileSync(tool, [folder, ...options], { encoding: 'utf8' }).trim();
  return { folder, path: relative(workFolder(), page).split(sep).join('/') };
}

// Generates the sample menu into a new folder below the work folder and
// returns the folder and the page's path relative to the work folder (give
// it to session.url()).
export function generateSamplePage(...options) {
  return generate(process.env.SAMPLE_MENU_PAGE, options);
}

// The same for the three-level tree menu of SampleTreePage ("dynamic" and
// Raw keys such as "gi1780=2").
export function generateTreePage(...options) {
  return generate(process.env.SAMPLE_TREE_PAGE, options);
}

// A program folder beside the build's, with bitmap schemes of a user's own
// (testdata/browser/make-bitmap-schemes.py); returns its path. The tests
// share the one that BITMAP_PROGRAM names, made before them: making one
// links every file of the program folder.
export function programWithBitmapSchemes() {
  if (process.env.BITMAP_PROGRAM) return process.env.BITMAP_PROGRAM;
  return execFileSync('python3', [process.env.BITMAP_SCHEMES, process.env.VELLIARD_BIN_DIR,
    join(workFolder(), 'program')], { encoding: 'utf8' }).trim();
}

const contentTypes = {
  '.html': 'text/html', '.htm': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.png': 'image/png', '.gif': 'image/gif', '.jpg': 'image/jpeg', '.jpeg': 'image/jpeg',
  '.svg': 'image/svg+xml', '.xml': 'text/xml', '.ico': 'image/x-icon', '.wav': 'audio/wav',
  '.mp3': 'audio/mpeg', '.ogg': 'audio/ogg', '.swf': 'application/x-shockwave-flash',
};

// WebKit's driver has no console events: a small script at the top of every
// served page keeps the page's script errors and console.error calls.
const errorProbe = '<script>(function(){var e=window.__browserTestErrors=[];' +
  'addEventListener("error",function(v){if(v.message)e.push(String(v.message))},true);' +
  'var c=console.error;console.error=function(){e.push([].join.call(arguments," "));return c.apply(console,arguments)};' +
  '})();</script>';

// A page closed shows this empty page of the server's own, kept out of
// `requests`: a tab that goes from the test pages' site to another, even to
// about:blank, may get a new content process, which costs more than a page load.
const blankPath = '/__blank';

// Serves `root` over 127.0.0.1 on an ephemeral port and answers proxy
// requests for other sites. `requests` lists the paths asked of this server,
// `missing` those it had no file for, `blank` is the URL of its empty page.
// Text is served without a charset until setCharset(name) names one for the
// Content-Type header (null: none again).
export async function startServer(root, { injectProbe = false } = {}) {
  const requests = [];
  const missing = [];
  let origin = '';
  let charset = null;
  const server = http.createServer((req, res) => {
    const target = new URL(req.url, origin);
    if (target.origin !== origin) {
      res.writeHead(200, { 'content-type': 'text/html' });
      res.end('<!DOCTYPE html><title>reached</title><p>reached</p>');
      return;
    }
    let path;
    try {
      path = decodeURIComponent(target.pathname);
    } catch {
      res.writeHead(400, { 'content-type': 'text/plain' });
      res.end('bad request');
      return;
    }
    if (path === blankPath) {
      res.writeHead(200, { 'content-type': 'text/html', 'cache-control': 'no-store' });
      res.end('<!DOCTYPE html><title></title>');
      return;
    }
    if (!path.endsWith('/favicon.ico')) requests.push(path);
    const file = resolve(root, '.' + path);
    let found = false;
    try {
      found = (file === root || file.startsWith(root + sep)) && statSync(file).isFile();
    } catch {
      found = false;
    }
    if (!found) {
      if (!path.endsWith('/favicon.ico')) missing.push(path);
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end('not found');
      return;
    }
    const type = contentTypes[extname(file).toLowerCase()] || 'application/octet-stream';
    const header = charset && /^text\//.test(type) ? `${type}; charset=${charset}` : type;
    res.writeHead(200, { 'content-type': header, 'cache-control': 'no-store' });
    if (injectProbe && type === 'text/html') {
      const chunks = [];
      createReadStream(file).on('data', (c) => chunks.push(c)).on('end', () => {
        // latin1 keeps every byte of the page as it is stored.
        const text = Buffer.concat(chunks).toString('latin1');
        // Nothing may come before a doctype: it would put the page in quirks mode.
        const head = /<head(\s[^>]*)?>/i.exec(text) || /^\s*<!DOCTYPE[^>]*>/i.exec(text);
        const at = head ? head.index + head[0].length : 0;
        res.end(Buffer.from(text.slice(0, at) + errorProbe + text.slice(at), 'latin1'));
      });
    } else {
      createReadStream(file).pipe(res);
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    port: server.address().port,
    requests,
    missing,
    url: (path) => `${origin}/${String(path).replace(/^\/+/, '')}`,
    blank: `${origin}${blankPath}`,
    setCharset: (name) => { charset = name; },
    close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  };
}

const viewport = { width: 1024, height: 768 };

// How long a test waits for the browser, in milliseconds: for a page to load,
// a script to answer, a condition to come true. Generous, as a loaded
// two-core machine runs browsers slowly; a wait that is met returns at once.
export const patience = 30000;

// Starts the engine and the server; returns the session: newPage(), url(),
// server and close().
export async function launchBrowser(which = engine) {
  const server = await startServer(workFolder(), { injectProbe: which === 'webkit' });
  let backend;
  // A browser started on a machine under heavy load now and then quits
  // before its first session opens; a second start settles it.
  for (let attempt = 1; !backend; attempt += 1) {
    try {
      backend = which === 'webkit' ? await launchWebKit(server) : await launchPuppeteer(which, server);
    } catch (e) {
      if (attempt < 2) continue;
      await server.close();
      throw e;
    }
  }
  return {
    engine: which,
    server,
    url: server.url,
    newPage: () => backend.newPage(),
    async close() {
      try {
        await backend.close();
      } finally {
        await server.close();
      }
    },
  };
}

// ---------------------------------------------------------------- puppeteer

// Firefox spends much of its start filling a new profile's caches. A profile
// it has started once (FIREFOX_PROFILE, made by makeFirefoxProfile before the
// tests) is copied for each browser instead; without one, each starts from a
// new profile.
function copyFirefoxProfile() {
  const template = process.env.FIREFOX_PROFILE;
  if (!template || !existsSync(join(template, 'prefs.js'))) return null;
  const copy = mkdtempSync(join(tmpdir(), 'velliard-firefox-'));
  // The lock of the browser that made it is not the copy's.
  cpSync(template, copy, { recursive: true, filter: (from) => !/[/\\](lock|\.parentlock)$/.test(from) });
  return copy;
}

function startFirefox(puppeteer, server, profile) {
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
    timeout: 60000,
    defaultViewport: viewport,
    args: profile ? ['--profile', profile] : [],
    extraPrefsFirefox: {
      'network.proxy.type': 1,
      'network.proxy.http': '127.0.0.1',
      'network.proxy.http_port': server.port,
      'network.proxy.allow_hijacking_localhost': true,
      'media.autoplay.default': 0,
      // A tap is a touch start and a touch end sent apart; on a busy machine
      // they may come over 300 ms apart, which Firefox takes for a press that
      // is held and clicks nothing.
      'apz.max_tap_time': 10000,
      // Links of the sample menus are plain http; no upgrade to https.
      'dom.security.https_first': false,
      'dom.security.https_first_pbm': false,
      'dom.security.https_first_schemeless': false,
      'dom.security.https_only_mode': false,
    },
  });
}

// Makes the profile that FIREFOX_PROFILE names: Firefox started in it once,
// as the tests start it, with a page shown. It is made beside the folder
// and renamed, so that the folder holds a whole profile or none.
export async function makeFirefoxProfile(folder) {
  const puppeteer = requireModule('puppeteer-core');
  const fresh = `${folder}.new`;
  rmSync(fresh, { recursive: true, force: true });
  mkdirSync(fresh, { recursive: true });
  const server = await startServer(workFolder());
  try {
    const browser = await startFirefox(puppeteer, server, fresh);
    try {
      const page = await browser.newPage();
      await page.goto(server.blank);
    } finally {
      await browser.close();
    }
  } finally {
    await server.close();
  }
  rmSync(folder, { recursive: true, force: true });
  renameSync(fresh, folder);
}

async function launchPuppeteer(which, server) {
  const puppeteer = requireModule('puppeteer-core');
  const proxy = `127.0.0.1:${server.port}`;
  const profile = which === 'firefox' ? copyFirefoxProfile() : null;
  const removeProfile = () => { if (profile) rmSync(profile, { recursive: true, force: true }); };
  let browser;
  try {
    browser = which === 'firefox'
      ? await startFirefox(puppeteer, server, profile)
      : await puppeteer.launch({
        browser: 'chrome',
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
        headless: true,
        timeout: 60000,
        defaultViewport: viewport,
        args: [
          '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
          '--disable-background-networking', '--disable-component-update', '--disable-sync',
          `--proxy-server=http://${proxy}`, '--proxy-bypass-list=<-loopback>',
          '--autoplay-policy=no-user-gesture-required',
          // A page left is unloaded, not kept for the back button.
          '--disable-back-forward-cache',
        ],
      });
  } catch (e) {
    removeProfile();
    throw e;
  }
  // A new tab costs a browser about as much as a few page loads: a tab a test
  // closes goes back to the blank page, at the default size, with no button
  // held, and the next test takes it. A tab that a test resized or gave a
  // touch screen, or that did not go blank, is closed.
  const spare = [];
  const openTab = async () => {
    const page = await browser.newPage();
    page.setDefaultTimeout(patience);
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e && e.message ? e.message : e)));
    page.on('console', (m) => {
      // Network failures show as console errors in Chromium only; a test
      // that cares asks the server what was missing.
      if (m.type() === 'error' && !/^Failed to load resource/.test(m.text())) errors.push(m.text());
    });
    return { page, errors };
  };
  const giveBack = async (tab, resized) => {
    try {
      if (!resized) {
        await tab.page.goto(server.blank);
        // Firefox moves the pointer it last had over the next page as that
        // page changes: the pointer waits in a corner, as WebKit's does.
        if (which === 'firefox') await tab.page.mouse.move(viewport.width - 1, viewport.height - 1);
        await tab.page.mouse.reset();
        tab.errors.length = 0;
        spare.push(tab);
        return;
      }
    } catch {
      // Not reusable: closed below.
    }
    await tab.page.close();
  };
  return {
    async newPage() {
      const tab = spare.pop() || await openTab();
      const { page, errors } = tab;
      let resized = false;
      let closed = false;
      return wrapPage({
        errors: async () => errors.slice(),
        goto: async (url) => { await page.goto(url, { waitUntil: 'load' }); },
        url: async () => page.url(),
        // Script given as a function's source, run with its arguments.
        evaluate: (fn, args) => page.evaluate(
          (source, list) => (0, eval)(`(${source})`).apply(null, list), fn, args),
        move: (x, y) => page.mouse.move(x, y, { steps: 2 }),
        click: async (x, y) => { await page.mouse.move(x, y); await page.mouse.click(x, y); },
        tap: (x, y) => page.touchscreen.tap(x, y),
        press: (key) => page.keyboard.press(key),
        screenshot: (path) => page.screenshot({ path }),
        // A touch screen is a phone's: touch events, no hover, a coarse pointer.
        setViewport: (width, height, touch = false) => {
          resized = resized || touch || width !== viewport.width || height !== viewport.height;
          return page.setViewport({ width, height, hasTouch: touch, isMobile: touch });
        },
        async close() {
          if (closed) return;
          closed = true;
          await giveBack(tab, resized);
        },
      });
    },
    async close() {
      try {
        await browser.close();
      } finally {
        removeProfile();
      }
    },
  };
}

// ----------------------------------------------------------------- webkit

function freePort() {
  return new Promise((done, fail) => {
    const probe = net.createServer();
    probe.on('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

async function waitForDriver(port, driver) {
  for (let i = 0; i < 200; i += 1) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver ended with ${driver.exitCode}`);
    const up = await new Promise((done) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.end(); done(true); });
      socket.on('error', () => done(false));
    });
    if (up) return;
    await new Promise((done) => setTimeout(done, 50));
  }
  throw new Error('WebKitWebDriver did not start');
}

// WebDriver key names for the keys the tests press.
function webdriverKey(Key, key) {
  const named = {
    Enter: Key.ENTER, Escape: Key.ESCAPE, Tab: Key.TAB, ' ': ' ', Space: ' ', Home: Key.HOME,
    End: Key.END, ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, ArrowLeft: Key.ARROW_LEFT,
    ArrowRight: Key.ARROW_RIGHT, Shift: Key.SHIFT, PageUp: Key.PAGE_UP, PageDown: Key.PAGE_DOWN,
  };
  if (key in named) return [named[key]];
  // Shift+Tab and the like.
  if (key.includes('+')) return key.split('+').map((k) => webdriverKey(Key, k)[0]);
  return [key];
}

// Runs in the page: the events of a finger's tap at (x, y) of the viewport.
const tapEvents = `function (x, y) {
  var el = document.elementFromPoint(x, y);
  if (!el) return false;
  var at = {bubbles: true, cancelable: true, composed: true, view: window, clientX: x, clientY: y, button: 0};
  var finger = Object.assign({pointerId: 7, pointerType: 'touch', isPrimary: true}, at);
  el.dispatchEvent(new PointerEvent('pointerdown', finger));
  el.dispatchEvent(new PointerEvent('pointerup', finger));
  ['mouseover', 'mousedown', 'mouseup', 'click'].forEach(function (type) {
    el.dispatchEvent(new MouseEvent(type, at));
  });
  return true;
}`;

async function launchWebKit(server) {
  const { Builder, Origin, Key } = requireModule('selenium-webdriver');
  const port = await freePort();
  const driverProcess = spawn(process.env.WEBKIT_WEBDRIVER || 'WebKitWebDriver', [`--port=${port}`],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  let driver;
  try {
    await waitForDriver(port, driverProcess);
    driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': {
        binary: process.env.WEBKIT_BROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
        args: ['--automation'],
      },
      proxy: { proxyType: 'manual', httpProxy: `127.0.0.1:${server.port}` },
    }).build();
    await driver.manage().setTimeouts({ script: patience, pageLoad: patience });
  } catch (e) {
    driverProcess.kill();
    throw e;
  }
  // Script given as a function, run with its arguments; the result comes back as JSON.
  const run = (fn, args) => driver.executeScript(
    `return (${fn}).apply(null, arguments[0]);`, args);
  const actions = () => driver.actions({ async: true });
  let opened = false;
  // The page the window shows is blank (a page closed), at the size given last.
  let blank = false;
  let size = null;
  const setViewport = async (width, height) => {
    size = null;
    const inner = await driver.executeScript('return [innerWidth, innerHeight]');
    const rect = await driver.manage().window().getRect();
    await driver.manage().window().setRect({
      width: width + rect.width - inner[0], height: height + rect.height - inner[1],
    });
    size = `${width}x${height}`;
  };
  return {
    async newPage() {
      // MiniBrowser has a single window: a page is that window, made fresh.
      if (opened) throw new Error('the WebKit session holds one page at a time; close it first');
      opened = true;
      if (!blank) await driver.get(server.blank);
      blank = false;
      if (size !== `${viewport.width}x${viewport.height}`) await setViewport(viewport.width, viewport.height);
      // The one window keeps the pointer where the last page left it, which
      // may lie over the next page's menu and open it as the page comes: the
      // pointer waits in a corner instead, as if it had not come to the page.
      await actions().move({ x: viewport.width - 1, y: viewport.height - 1, origin: Origin.VIEWPORT }).perform();
      const errors = async () => {
        try {
          return await driver.executeScript(`
            var all = [];
            (function collect(w) {
              try { all = all.concat(w.__browserTestErrors || []); } catch (e) { return; }
              for (var i = 0; i < w.frames.length; i++) collect(w.frames[i]);
            })(window.top);
            return all;`);
        } catch {
          return [];
        }
      };
      return wrapPage({
        errors,
        goto: (url) => driver.get(url),
        url: () => driver.getCurrentUrl(),
        evaluate: (fn, args) => run(fn, args),
        move: (x, y) => actions().move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT }).perform(),
        click: (x, y) => actions().move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT })
          .click().perform(),
        // WebKit's driver turns a touch pointer into the mouse: the tap is made
        // up in the page, as the events a phone sends for one.
        tap: (x, y) => run(tapEvents, [x, y]),
        async press(key) {
          const keys = webdriverKey(Key, key);
          let chain = actions();
          for (const k of keys) chain = chain.keyDown(k);
          for (const k of [...keys].reverse()) chain = chain.keyUp(k);
          await chain.perform();
        },
        async screenshot(path) {
          writeFileSync(path, Buffer.from(await driver.takeScreenshot(), 'base64'));
        },
        setViewport,
        async close() {
          opened = false;
          await driver.get(server.blank);
          blank = true;
        },
      });
    },
    async close() {
      try {
        await driver.quit();
      } finally {
        driverProcess.kill();
      }
    },
  };
}

// ------------------------------------------------------------ the one API

// The page object every test uses, whatever the engine:
//   goto(url)              load a page and wait for its load event and its first frame
//   url(), title()
//   evaluate(fn, ...args)  run fn in the page; arguments and result are JSON
//   waitFor(fn, ...args)   poll fn in the page until it returns a true value
//   waitForUrl(url)        wait until the page shown is url (or matches a RegExp)
//   box(selector)          the element's box in the viewport, or null
//   visible(selector)      whether it is shown and has a size
//   move(x, y), hover(selector)  put the pointer there, moving again while the page has not seen it
//   click(selector | {x, y}), tap(selector | {x, y}), press(key)
//   screenshot(path), setViewport(width, height[, touch]), errors(), close()
// Selectors are CSS; for elements inside a frame, pass { frame, selector }
// with the frame's name. An image map's area stands for its rectangle on the
// picture.
function wrapPage(raw) {
  const evaluate = (fn, ...args) => raw.evaluate(String(fn), args);
  // Runs in the page: the element's box, in the top window's coordinates.
  const locate = `function (frame, selector, scroll) {
    var w = window;
    var offsetX = 0, offsetY = 0;
    if (frame) {
      var f = document.querySelector('frame[name="' + frame + '"], iframe[name="' + frame + '"]');
      if (!f) return null;
      var fr = f.getBoundingClientRect();
      offsetX = fr.left + f.clientLeft; offsetY = fr.top + f.clientTop;
      w = f.contentWindow;
    }
    var el = w.document.querySelector(selector);
    if (!el) return null;
    if (scroll) el.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    var r = el.getBoundingClientRect();
    if (el.tagName == 'AREA') {
      // An image map's area has no box of its own: its rectangle lies on the picture.
      var map = el.parentNode;
      var img = map && w.document.querySelector('img[usemap="#' + map.getAttribute('name') + '"]');
      if (!img) return null;
      if (scroll) img.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      var ir = img.getBoundingClientRect();
      var c = el.coords.split(',').map(Number);
      r = { left: ir.left + c[0], top: ir.top + c[1], width: c[2] - c[0], height: c[3] - c[1] };
      el = img;
    }
    var style = w.getComputedStyle(el);
    var shown = r.width > 0 && r.height > 0 && style.visibility !== 'hidden' && style.display !== 'none';
    for (var p = el; shown && p && p.nodeType === 1; p = p.parentElement) {
      var s = w.getComputedStyle(p);
      if (s.display === 'none' || s.visibility === 'hidden' || s.opacity === '0') shown = false;
    }
    return { x: r.left + offsetX, y: r.top + offsetY, width: r.width, height: r.height, visible: shown };
  }`;
  const target = (what) => (typeof what === 'string' ? { frame: null, selector: what } : what);
  const box = async (what, scroll = false) => {
    const { frame = null, selector } = target(what);
    return raw.evaluate(locate, [frame, selector, scroll]);
  };
  const centre = async (what) => {
    const b = await box(what, true);
    if (!b) throw new Error(`no element for ${JSON.stringify(what)}`);
    if (!b.visible) throw new Error(`element ${JSON.stringify(what)} is not shown`);
    return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
  };
  // Runs in the page once its next frame has begun, by when the engines have
  // handed it the pointer moves they hold: whether the element at (x, y) is
  // under the pointer (an image map's area: its picture). Below a page's end
  // lies only the page's root, which some engines never mark, and a frame's
  // elements are its own document's: nothing to look for there.
  const seenAt = `function (x, y) {
    return new Promise(function (done) {
      requestAnimationFrame(function () {
        var el = document.elementFromPoint(x, y);
        if (el && el.tagName == 'AREA' && el.parentNode) {
          el = document.querySelector('img[usemap="#' + el.parentNode.getAttribute('name') + '"]') || el;
        }
        done(!el || el === document.documentElement || /^I?FRAME$/.test(el.tagName) || el.matches(':hover'));
      });
    });
  }`;
  const seen = async (x, y) => {
    try {
      return await raw.evaluate(seenAt, [x, y]);
    } catch {
      // A page being replaced has no pointer to look for.
      return true;
    }
  };
  // A busy browser now and then lets a pointer move go by, and nothing lies
  // under the pointer then: a visitor's hand would go on moving and send
  // another, and so does this one. An element under the pointer already gets
  // no second entry. Where an engine marks nothing (a scroll bar) the pointer
  // stays after a few tries, as it came.
  const moveTo = async (x, y) => {
    await raw.move(x, y);
    for (let tries = 0; tries < 5 && !(await seen(x, y)); tries += 1) {
      await raw.move(x >= 1 ? x - 1 : x + 1, y);
      await raw.move(x, y);
    }
  };
  const page = {
    // The page once it has loaded and shows: a visitor acts on what is drawn.
    async goto(url) {
      await raw.goto(url);
      await evaluate(() => new Promise((done) => {
        requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
      }));
    },
    url: () => raw.url(),
    title: () => evaluate(() => document.title),
    evaluate,
    async waitFor(fn, ...args) {
      const start = Date.now();
      let last;
      for (;;) {
        try {
          last = await evaluate(fn, ...args);
          if (last) return last;
        } catch (e) {
          // A page being replaced by a link's target answers nothing for a moment.
          last = e;
        }
        if (Date.now() - start > patience) {
          throw new Error(`timed out waiting for ${String(fn).slice(0, 200)}${last instanceof Error ? `: ${last.message}` : ''}`);
        }
        await new Promise((done) => setTimeout(done, 50));
      }
    },
    // Waits until the page shown is `url` (a string or a RegExp) and has loaded.
    async waitForUrl(url) {
      const start = Date.now();
      for (;;) {
        let here = '';
        let ready = false;
        try {
          here = await raw.url();
          ready = (await evaluate(() => document.readyState)) === 'complete';
        } catch {
          // Between two pages.
        }
        if (ready && (url instanceof RegExp ? url.test(here) : here === url)) return here;
        if (Date.now() - start > patience) throw new Error(`timed out waiting for ${url}; at ${here}`);
        await new Promise((done) => setTimeout(done, 50));
      }
    },
    box: (what) => box(what),
    async visible(what) {
      const b = await box(what);
      return Boolean(b && b.visible);
    },
    move: (x, y) => moveTo(x, y),
    async hover(what) {
      const { x, y } = await centre(what);
      await moveTo(x, y);
    },
    async click(what) {
      const { x, y } = what && typeof what.x === 'number' ? what : await centre(what);
      await raw.click(x, y);
    },
    async tap(what) {
      const { x, y } = what && typeof what.x === 'number' ? what : await centre(what);
      await raw.tap(x, y);
    },
    press: (key) => raw.press(key),
    screenshot: (path) => raw.screenshot(path),
    setViewport: (width, height, touch) => raw.setViewport(width, height, touch),
    errors: () => raw.errors(),
    close: () => raw.close(),
  };
  return page;
}
