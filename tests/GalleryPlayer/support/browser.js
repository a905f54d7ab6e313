// Headless Chromium for the gallery player's browser tests, screenshots and benchmark: Debian's
// chromium driven through puppeteer-core, a fresh profile each time, nothing from the network.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// Starts the browser; `close()` on the result also removes its profile.
async function launch(extraFlags = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumivue-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.LUMIVUE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: [...FLAGS, ...extraFlags],
    defaultViewport: { width: 1280, height: 720 },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A page that records console errors and uncaught exceptions in `page.problems`.
async function openPage(browser, url, viewport) {
  const page = await browser.newPage();
  page.problems = [];
  page.on('console', (message) => { if (message.type() === 'error') page.problems.push(message.text()); });
  page.on('pageerror', (error) => page.problems.push(String(error)));
  if (viewport) await page.setViewport(viewport);
  if (url) await page.goto(url, { waitUntil: 'load' });
  return page;
}

// Runs in the page before its scripts: keeps count of the listeners added and not yet removed,
// as window.liveListeners().
function countListeners() {
  const live = [];
  const add = EventTarget.prototype.addEventListener;
  const remove = EventTarget.prototype.removeEventListener;
  const capture = (options) => (typeof options === 'boolean' ? options : !!(options && options.capture));
  const find = (target, type, handler, options) => live.findIndex((entry) =>
    entry.target === target && entry.type === type && entry.handler === handler && entry.capture === capture(options));
  EventTarget.prototype.addEventListener = function (type, handler, options) {
    if (handler && find(this, type, handler, options) < 0) live.push({ target: this, type, handler, capture: capture(options) });
    return add.call(this, type, handler, options);
  };
  EventTarget.prototype.removeEventListener = function (type, handler, options) {
    const at = find(this, type, handler, options);
    if (at >= 0) live.splice(at, 1);
    return remove.call(this, type, handler, options);
  };
  window.liveListeners = () => live.length;
}

module.exports = { launch, openPage, countListeners };
