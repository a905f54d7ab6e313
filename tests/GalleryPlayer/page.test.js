// The gallery page on phones and desktops, served over http from galleries written by the test
// itself (support/fixture.js): every template fills the screen, the plain list without
// JavaScript, links to a photo and Back, the photo size chosen for the screen's pixels, zoom,
// the index, sharing, details and download, and the cadence of automatic play.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { launch, openPage, countListeners } = require('./support/browser.js');
const { writeGallery } = require('./support/fixture.js');

const PHONE = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1 };
const DESKTOP = { width: 1280, height: 800, deviceScaleFactor: 1 };
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml' };

let folder, server, base, browser;
let served = 0; // galleries written so far, each in a folder of its own

test.before(async () => {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lumivue-page-'));
  server = http.createServer((request, response) => {
    const file = path.join(folder, decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  browser = await launch();
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

// A gallery written with `options` (see support/fixture.js), as the address of its page.
function gallery(options) {
  const name = `g${++served}`;
  writeGallery(path.join(folder, name), options);
  return `${base}/${name}/index.html`;
}

// The page at `url`; `requests` lists the paths it asked for, from the start.
async function open(url, viewport = DESKTOP, { wait = true } = {}) {
  const page = await openPage(browser, null, viewport);
  page.requests = [];
  page.on('request', (request) => page.requests.push(new URL(request.url()).pathname.replace(/^\/g\d+\//, '')));
  await page.goto(url, { waitUntil: 'load' });
  if (wait) await page.waitForSelector('.gallery.ready');
  return page;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const viewerCounter = (page) => page.$eval('.viewer-counter', (node) => node.textContent);
const isOpen = (page) => page.$eval('.viewer', (node) => !node.hidden);

async function clickPhoto(page, index) {
  const centre = await page.$eval(`.photo[data-index="${index}"]`, (node) => {
    const r = node.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  await page.mouse.click(centre.x, centre.y);
  await page.waitForFunction(() => !document.querySelector('.viewer').hidden);
}

// The photo the large view shows, once it shows the chosen file rather than the thumbnail.
async function shownFile(page) {
  await page.waitForFunction(() => /\/photos\//.test(document.querySelector('.viewer-photo').src));
  return page.$eval('.viewer-photo', (image) => new URL(image.src).pathname.replace(/^\/g\d+\//, ''));
}

test('without JavaScript the page is a list of links to the photos; with it the list stays for screen readers', async () => {
  const url = gallery({ count: 12, description: 'Summer by the sea' });
  const plain = await openPage(browser, null, PHONE);
  await plain.setJavaScriptEnabled(false);
  await plain.goto(url, { waitUntil: 'load' });
  const list = await plain.evaluate(() => ({
    heading: document.querySelector('h1').textContent,
    description: document.querySelector('.gallery-description').textContent,
    links: [...document.querySelectorAll('.photo-list a')].map((a) => [a.getAttribute('href'), a.querySelector('img').alt]),
    firstThumb: document.querySelector('.photo-list img').getBoundingClientRect().width,
    scrolls: document.scrollingElement.scrollHeight > innerHeight,
  }));
  assert.equal(list.heading, 'Fixture gallery');
  assert.equal(list.description, 'Summer by the sea');
  assert.equal(list.links.length, 12);
  assert.deepEqual(list.links[0], ['photos/0001.svg', 'Photo number 1']);
  assert.ok(list.firstThumb > 120, `thumbnails shown (${list.firstThumb} px)`);
  assert.ok(list.scrolls, 'the list scrolls');
  await plain.close();

  const page = await open(url, PHONE);
  const hidden = await page.$eval('#gallery-page', (node) => {
    const r = node.getBoundingClientRect();
    const link = node.querySelector('a');
    return { size: r.width * r.height, label: link.getAttribute('aria-label'), tab: link.tabIndex };
  });
  assert.deepEqual(hidden, { size: 1, label: 'Photo number 1', tab: -1 }, 'out of sight, named, not a tab stop');
  await page.$eval('.photo-list li:nth-child(5) a', (a) => a.click());
  assert.deepEqual([await isOpen(page), await viewerCounter(page)], [true, '5 / 12'], 'its links open the large view');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('#photo-n opens that photo in the large view, opening a photo names it, and Back closes the view', async () => {
  const url = gallery({ count: 12 });
  const page = await open(url + '#photo-4');
  assert.deepEqual([await isOpen(page), await viewerCounter(page)], [true, '4 / 12'], 'opened from the address');
  await page.keyboard.press('Escape');
  assert.deepEqual([await isOpen(page), await page.evaluate(() => location.hash)], [false, ''], 'closing clears the address');

  const before = await page.evaluate(() => history.length);
  await clickPhoto(page, 1);
  assert.equal(await page.evaluate(() => location.hash), '#photo-2');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.evaluate(() => location.hash), '#photo-3', 'stepping replaces the address');
  assert.equal(await page.evaluate(() => history.length), before + 1, 'one history entry for the open view');
  await page.goBack();
  await page.waitForFunction(() => document.querySelector('.viewer').hidden);
  assert.deepEqual([await page.evaluate(() => location.hash), new URL(page.url()).pathname.endsWith('/index.html')], ['', true],
    'Back closes the view and stays on the gallery');
  await page.goForward();
  await page.waitForFunction(() => !document.querySelector('.viewer').hidden);
  assert.equal(await viewerCounter(page), '3 / 12', 'Forward opens it again');
  await page.click('.viewer-close');
  assert.equal(await page.evaluate(() => location.hash), '');

  for (const hash of ['#photo-0', '#photo-13', '#photo-x', '#fullscreen']) {
    const other = await open(url + hash);
    assert.equal(await isOpen(other), false, hash);
    await other.close();
  }
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('closing the large view or its index removes every listener it added, so no handler runs twice', async () => {
  const page = await openPage(browser, null, DESKTOP);
  await page.evaluateOnNewDocument(countListeners);
  await page.goto(gallery({ count: 8, sizes: true }), { waitUntil: 'load' });
  await page.waitForSelector('.gallery.ready');
  const live = () => page.evaluate(() => window.liveListeners());
  const scene = await live();
  const closings = {
    Escape: () => page.keyboard.press('Escape'),
    'the close button': () => page.click('.viewer-close'),
    Back: () => page.goBack(),
  };
  let viewing = 0;
  for (let round = 0; round < 9; ++round) {
    const [how, close] = Object.entries(closings)[round % 3];
    await clickPhoto(page, 0);
    if (!viewing) viewing = await live();
    assert.ok(viewing > scene, 'the open view listens');
    assert.equal(await live(), viewing, `round ${round}: the same listeners as the first time`);
    if (round % 3 === 0) {
      await page.click('.viewer-index-button');
      assert.ok(await live() > viewing, 'the open index listens');
      await page.click('.viewer-index-close');
      assert.equal(await live(), viewing, 'closing the index removes its listeners');
    }
    await close();
    await page.waitForFunction(() => document.querySelector('.viewer').hidden);
    assert.equal(await live(), scene, `closed by ${how}`);
  }

  // One step per key press and per click, in the scene and in the large view alike.
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.$eval('.caption-bar .counter', (node) => node.textContent), '2 / 8');
  await page.keyboard.press('Enter');
  await page.keyboard.press('ArrowRight');
  assert.equal(await viewerCounter(page), '3 / 8');
  await page.click('.viewer-next');
  assert.equal(await viewerCounter(page), '4 / 8');
  await page.click('.viewer-index-button');
  await page.click('.viewer-index-photo[data-index="6"]');
  assert.deepEqual([await viewerCounter(page), await page.evaluate(() => location.hash)], ['7 / 8', '#photo-7']);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('the large view shows the size that fills the screen\'s device pixels and fetches the neighbours ahead', async () => {
  const url = gallery({ count: 6, sizes: true });
  // photo 1 is 3000 × 2000, published 640, 1280, 1920, 2560 and 3000 wide
  const cases = [
    [PHONE, 1, 'photos/640/0001.svg'],
    [PHONE, 3, 'photos/1280/0001.svg'],
    [DESKTOP, 1, 'photos/1280/0001.svg'],
    [DESKTOP, 2, 'photos/2560/0001.svg'],
  ];
  for (const [viewport, ratio, expected] of cases) {
    const page = await open(url, { ...viewport, deviceScaleFactor: ratio });
    assert.ok(!page.requests.some((r) => r.startsWith('photos/')), 'the scene asks for thumbnails only');
    await clickPhoto(page, 0);
    assert.equal(await shownFile(page), expected, `${viewport.width} px at ${ratio}×`);
    await page.waitForFunction(() => performance.getEntriesByType('resource').some((e) => /\/photos\/\d+\/0002\.svg$/.test(e.name)));
    assert.ok(!page.requests.some((r) => /^photos\/.*000[3-6]/.test(r)), 'only the next one is fetched ahead');
    await page.close();
  }
});

test('the large view zooms by wheel, pinch and double click, pans when zoomed, and has an index to jump from', async () => {
  const page = await open(gallery({ count: 30, sizes: true }));
  await clickPhoto(page, 0);
  await shownFile(page);
  const state = () => page.$eval('.viewer-photo', (image) => {
    const m = /translate\(([-\d.]+)px, ?([-\d.]+)px\) scale\(([\d.]+)\)/.exec(image.style.transform);
    return m ? { x: Number(m[1]), y: Number(m[2]), zoom: Number(m[3]) } : { x: 0, y: 0, zoom: 1 };
  });
  await page.mouse.move(800, 300);
  await page.mouse.wheel({ deltaY: -400 });
  const wheeled = await state();
  assert.ok(wheeled.zoom > 1.8, `wheel zooms in (${wheeled.zoom})`);
  assert.ok(wheeled.x < 0 && wheeled.y > 0, 'around the cursor');
  await page.waitForFunction(() => /photos\/(1920|2560|3000)\//.test(document.querySelector('.viewer-photo').src), { timeout: 5000 });

  await page.mouse.down();
  await page.mouse.move(700, 350, { steps: 4 });
  await page.mouse.up();
  const panned = await state();
  assert.ok(Math.abs(panned.x - wheeled.x - -100) < 1 && Math.abs(panned.y - wheeled.y - 50) < 1, `drag pans (${JSON.stringify(panned)})`);
  assert.equal(await isOpen(page), true, 'a drag does not close the view');

  await page.mouse.click(640, 400, { clickCount: 2 });
  assert.equal((await state()).zoom, 1, 'a double click zooms back out');
  await page.mouse.click(640, 400, { clickCount: 2 });
  assert.equal((await state()).zoom, 2.5, 'and in');
  await page.keyboard.press('0');
  await page.keyboard.down('Control');
  await page.mouse.wheel({ deltaY: -30 }); // a trackpad pinch: small steps with Ctrl
  await page.keyboard.up('Control');
  const pinched = (await state()).zoom;
  assert.ok(pinched > 1.2 && pinched < 1.5, `a pinch zooms gently (${pinched})`);

  await page.click('.viewer-index-button');
  const index = await page.$$eval('.viewer-index-photo', (buttons) => buttons.map((b) => [b.getAttribute('aria-label'), b.hasAttribute('aria-current')]));
  assert.equal(index.length, 30);
  assert.deepEqual(index[0], ['1: Photo number 1', true]);
  await page.click('.viewer-index-photo[data-index="21"]');
  assert.deepEqual([await page.$eval('.viewer-index', (n) => n.hidden), await viewerCounter(page), await page.evaluate(() => location.hash)],
    [true, '22 / 30', '#photo-22']);
  assert.equal((await state()).zoom, 1, 'another photo starts whole');
  await page.click('.viewer-index-button');
  for (let i = 0; i < 3; ++i) await page.keyboard.press('Tab');
  assert.ok(await page.evaluate(() => !!document.activeElement.closest('.viewer-index')), 'Tab stays in the index');
  await page.keyboard.press('Escape');
  assert.deepEqual([await page.$eval('.viewer-index', (n) => n.hidden), await isOpen(page)], [true, true], 'Escape closes the index first');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('a double tap zooms and a swipe steps on a touch screen', async () => {
  const page = await open(gallery({ count: 6 }), PHONE);
  await clickPhoto(page, 0);
  const tap = async () => { await page.touchscreen.tap(195, 400); };
  await tap();
  await tap();
  await page.waitForFunction(() => document.querySelector('.viewer').classList.contains('zoomed'));
  await tap();
  await tap();
  await page.waitForFunction(() => !document.querySelector('.viewer').classList.contains('zoomed'));
  await page.touchscreen.touchStart(320, 400);
  for (let x = 280; x >= 80; x -= 40) await page.touchscreen.touchMove(x, 405);
  await page.touchscreen.touchEnd();
  await page.waitForFunction(() => document.querySelector('.viewer-counter').textContent === '2 / 6');
  await page.close();
});

test('the share control copies the link to the photo; details and download show where the gallery has them', async () => {
  const url = gallery({ count: 4, sizes: true, details: true, download: true });
  await browser.defaultBrowserContext().overridePermissions(base, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const page = await open(url + '#photo-3');
  await page.bringToFront(); // the clipboard serves the focused page only
  await page.click('.viewer-share');
  await page.waitForFunction(() => document.querySelector('.viewer-toast').classList.contains('shown'));
  assert.equal(await page.$eval('.viewer-toast', (n) => n.textContent), 'Link copied');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), url + '#photo-3');
  const shown = await page.evaluate(() => ({
    details: [...document.querySelectorAll('.viewer-details li')].map((li) => li.textContent),
    download: [document.querySelector('.viewer-download').getAttribute('href'), document.querySelector('.viewer-download').hasAttribute('download')],
  }));
  assert.deepEqual(shown.details, ['Taken Jun 1, 2024, 2:03 PM', 'Camera X100', '35 mm prime', '1/250 s · f/5.6 · ISO 200 · 35 mm']);
  assert.deepEqual(shown.download, ['photos/2400/0003.svg', true], 'the largest size');
  await page.close();

  const bare = await open(gallery({ count: 4 }));
  await clickPhoto(bare, 0);
  assert.deepEqual(await bare.evaluate(() => [document.querySelector('.viewer-details').hidden, document.querySelector('.viewer-download').hidden]),
    [true, true], 'neither when the gallery has none');
  assert.deepEqual(bare.problems, []);
  await bare.close();
});

// The counter's texts as they change over `ms`, read where `selector` shows them.
async function counterChanges(page, selector, ms) {
  return page.evaluate((selector, ms) => new Promise((resolve) => {
    const node = document.querySelector(selector);
    const seen = [node.textContent];
    const watch = new MutationObserver(() => { if (node.textContent !== seen[seen.length - 1]) seen.push(node.textContent); });
    watch.observe(node, { childList: true, characterData: true, subtree: true });
    setTimeout(() => { watch.disconnect(); resolve(seen.map((text) => Number(text.split(' / ')[0]))); }, ms);
  }), selector, ms);
}

function assertSteps(numbers, what) {
  assert.ok(numbers.length >= 3, `${what}: advanced at least twice (${numbers})`);
  numbers.slice(1).forEach((n, i) => assert.equal(n, numbers[i] + 1, `${what}: one photo on each time (${numbers})`));
}

test('automatic play advances one photo per delay, with cursor sensing or automatic scrolling and in the large view', async () => {
  for (const dragType of ['st_Auto', 'st_Influence', 'st_Drag']) {
    const page = await open(gallery({ count: 20, template: { id: 0, autoPlay: true, autoDelay: 1, autoLoop: true, dragType } }));
    if (dragType === 'st_Influence') {
      // the cursor at the edge moves the scene until the first step of play takes over
      await page.mouse.move(1270, 300);
      await sleep(1200);
    }
    assertSteps(await counterChanges(page, '.caption-bar .counter', 3600), dragType);
    await page.close();
  }

  const page = await open(gallery({ count: 20, template: { id: 4, autoPlay: true, autoDelay: 1, autoLoop: true } }));
  await clickPhoto(page, 0);
  assertSteps(await counterChanges(page, '.viewer-counter', 3600), 'the large view');
  assert.equal(await page.$eval('.viewer-play', (b) => b.getAttribute('aria-label')), 'Pause');
  await page.keyboard.press(' ');
  assert.equal((await counterChanges(page, '.viewer-counter', 1600)).length, 1, 'Space pauses it');
  assert.equal(await page.$eval('.viewer-play', (b) => b.getAttribute('aria-label')), 'Play');
  await page.click('.viewer-play');
  assert.ok((await counterChanges(page, '.viewer-counter', 1600)).length > 1, 'the button plays again');
  await page.close();
});

test('every template fills a phone and a desktop screen, with large enough controls and readable captions', async () => {
  for (const id of [0, 1, 2, 3, 4, 5]) {
    const url = gallery({ count: 24, template: { id, useLight: true } });
    for (const viewport of [PHONE, DESKTOP]) {
      const page = await open(url, viewport);
      await page.keyboard.press('ArrowRight');
      await sleep(900);
      const seen = await page.evaluate(() => {
        const box = document.querySelector('.stage-box').getBoundingClientRect();
        const current = document.querySelector('.photo.current').getBoundingClientRect();
        const caption = document.querySelector('.photo.current figcaption');
        // the caption's size on screen: its font size times the scale the scene draws it at
        const scale = current.height / document.querySelector('.photo.current').offsetHeight;
        const controls = [...document.querySelectorAll('.controls .control')].map((b) => b.getBoundingClientRect());
        return {
          box: [box.width, box.height],
          current: { left: current.left, right: current.right, top: current.top, bottom: current.bottom, width: current.width, height: current.height },
          caption: parseFloat(getComputedStyle(caption).fontSize) * scale,
          smallestControl: Math.min(...controls.map((r) => Math.min(r.width, r.height))),
          bar: document.querySelector('.caption-bar').getBoundingClientRect().top,
        };
      });
      const where = `template ${id} at ${viewport.width}×${viewport.height}`;
      assert.deepEqual(seen.box, [viewport.width, viewport.height], `${where}: the scene fills the window`);
      const c = seen.current;
      assert.ok(c.left >= -1 && c.right <= viewport.width + 1 && c.top >= -1 && c.bottom <= seen.bar + 1,
        `${where}: the chosen photo shows whole above the captions (${JSON.stringify(c)})`);
      // a mosaic shows all its tiles at once, so each is smaller
      const share = id === 5 ? 0.1 : 0.2;
      assert.ok(Math.max(c.width / viewport.width, c.height / viewport.height) > share, `${where}: the chosen photo is large (${JSON.stringify(c)})`);
      assert.ok(seen.caption >= 11, `${where}: caption ${seen.caption.toFixed(1)} px`);
      assert.ok(seen.smallestControl >= 44, `${where}: controls ${seen.smallestControl} px`);
      assert.deepEqual(page.problems, [], where);
      await page.close();
    }
  }
});

test('a scene of many photos fetches what is on screen and next, not every photo', async () => {
  for (const id of [2, 3, 0]) {
    const page = await open(gallery({ count: 60, template: { id } }), PHONE);
    await sleep(3000);
    const thumbs = page.requests.filter((r) => r.startsWith('thumbs/'));
    assert.ok(thumbs.length > 0 && thumbs.length <= 24, `template ${id}: ${thumbs.length} of 60 thumbnails in the first 3 s`);
    assert.ok(thumbs.includes('thumbs/0001.svg'), 'the first photo among them');
    await page.close();
  }
});
