// The gallery player in headless Chromium: the sample project published with music and links as a
// web gallery (Pictavo --kind web) opened from file://, and as a movie opened by the drop zone and
// by ?movie= over http; what a viewer does with mouse, keyboard, wheel and touch.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { launch, openPage, countListeners } = require('./support/browser.js');
const { PROGRAM, workspace, sampleProject, writeTone, withMusic } = require('./support/publish.js');

const CAPTIONS = ['Beach at dawn', 'Dunes', 'Beach again', 'Harbour', 'Hills', 'Sunset'];
const NEW_WINDOW = 'http://127.0.0.1:9/new-window';
const THIS_WINDOW = 'http://127.0.0.1:9/this-window';

let space, browser, movie, sample, server;

// The sample project with a link on each of its first two photos, three seconds of music and
// `settings` (template property elements) added to its template.
function sampleProjectWith(name, settings = '') {
  const dir = space.folder;
  const tone = path.join(dir, 'tone.wav');
  if (!fs.existsSync(tone)) writeTone(tone, 3);
  let links = 0;
  return sampleProject(dir, name, (text) => withMusic(text, tone, 3)
    .replace(/<URLType>st_new<\/URLType>/g, (all) =>
      ++links === 1 ? `<URL>${NEW_WINDOW}</URL>${all}` : links === 2 ? `<URL>${THIS_WINDOW}</URL><URLType>st_current</URLType>` : all)
    .replace('</Template>', settings + '</Template>'));
}

// The web gallery of that project, as a file:// address of its page.
function publishGallery(name, settings) {
  const folder = space.publish(sampleProjectWith(name, settings), 'web', path.join(space.folder, name));
  return 'file://' + path.join(folder, 'index.html');
}

test.before(async () => {
  space = workspace();
  movie = space.publish(sampleProjectWith('sample'), 'swf', path.join(space.folder, 'sample.swf'));
  sample = publishGallery('sample');
  browser = await launch(['--autoplay-policy=no-user-gesture-required']);
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (space) space.remove();
});

async function openGallery(url, viewport = { width: 1280, height: 720 }) {
  const page = await openPage(browser, url, viewport);
  await page.waitForSelector('.gallery.ready');
  return page;
}

const counter = (page) => page.$eval('.caption-bar .counter', (node) => node.textContent);

async function clickPhoto(page, index) {
  const box = await page.$eval(`.photo[data-index="${index}"]`, (node) => {
    const r = node.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  await page.mouse.click(box.x, box.y);
}

async function viewerState(page) {
  return page.$eval('.viewer', (node) => ({
    open: !node.hidden,
    src: node.querySelector('.viewer-photo').getAttribute('src') || '',
    caption: node.querySelector('.viewer-caption').textContent,
    description: node.querySelector('.viewer-description').textContent,
  }));
}

// The photos of the scene with their captions, once every thumbnail in view has arrived.
async function shownPhotos(page) {
  await page.waitForFunction(() => [...document.querySelectorAll('.photo:not(.away):not([hidden]) img')].every((img) => img.complete && img.naturalWidth > 0));
  return page.$$eval('.photo', (nodes) => nodes.map((node) => ({
    alt: node.querySelector('img').alt, caption: node.querySelector('figcaption') && node.querySelector('figcaption').textContent,
    loaded: node.querySelector('img').naturalWidth > 0, src: node.querySelector('img').getAttribute('src'),
  })));
}

test('the published gallery opened from file:// shows every photo with its caption', async () => {
  const page = await openGallery(sample);
  assert.equal(await page.title(), 'sample');
  const photos = await shownPhotos(page);
  assert.deepEqual(photos.map((p) => p.alt), CAPTIONS);
  assert.deepEqual(photos.map((p) => p.caption), CAPTIONS);
  assert.ok(photos.every((p) => p.loaded), 'all six thumbnails shown');
  assert.deepEqual(photos.map((p) => p.src), CAPTIONS.map((c, i) => `thumbs/000${i + 1}.jpg`), 'the scene shows the thumbnails');
  assert.equal(await counter(page), '1 / 6');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('the large view opens and closes by mouse and keyboard, and steps through the photos', async () => {
  const page = await openGallery(sample);
  await clickPhoto(page, 2);
  // The gallery publishes each photo in sizes (photos/640/0003.jpg, photos/1280/0003.jpg).
  await page.waitForFunction(() => /photos\/(\d+\/)?0003\.jpg$/.test(document.querySelector('.viewer-photo').src));
  const shown = await viewerState(page);
  assert.match(shown.src, /^photos\/(\d+\/)?0003\.jpg$/);
  assert.deepEqual({ ...shown, src: 'photo 3' }, { open: true, src: 'photo 3', caption: 'Beach again',
    description: 'Same beach, other day, other light.' });
  await page.click('.viewer-next');
  await page.click('.viewer-next');
  assert.deepEqual(await viewerState(page).then((v) => [v.caption, v.description]), ['Hills', 'A walk inland <with> & without a map.']);
  await page.click('.viewer-close');
  assert.equal((await viewerState(page)).open, false);
  assert.equal(await counter(page), '5 / 6');

  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  assert.deepEqual(await page.$eval('.viewer', (n) => [!n.hidden, n.querySelector('.viewer-caption').textContent]), [true, 'Dunes']);
  await page.keyboard.press('ArrowRight');
  assert.equal((await viewerState(page)).caption, 'Beach again');
  await page.keyboard.press('Escape');
  assert.equal((await viewerState(page)).open, false);
  await page.keyboard.press('End');
  assert.equal(await counter(page), '6 / 6');
  await page.mouse.move(640, 360);
  await page.mouse.wheel({ deltaY: -120 });
  assert.equal(await counter(page), '5 / 6');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('links open in the window the photo asks for', async () => {
  const page = await openGallery(sample);
  await clickPhoto(page, 0);
  assert.deepEqual(await page.$eval('.viewer-link', (a) => [a.href, a.target, a.rel]), [NEW_WINDOW, '_blank', 'noopener']);
  const opened = browser.waitForTarget((target) => target.url() === NEW_WINDOW, { timeout: 10000 });
  await page.click('.viewer-link');
  await (await (await opened).page()).close();
  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await page.$eval('.viewer-link', (a) => [a.href, a.target]), [THIS_WINDOW, '_self']);
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.$eval('.viewer-link', (a) => a.hidden), true, 'no link on the third photo');
  await page.keyboard.press('ArrowLeft');
  const request = page.waitForRequest((r) => r.url() === THIS_WINDOW && r.isNavigationRequest() && r.frame() === page.mainFrame(),
    { timeout: 10000 });
  await page.click('.viewer-link');
  await request;
  await page.close();
});

test('the music element plays the packed MP3, and the mute button silences it', async () => {
  const page = await openGallery(sample);
  assert.match(await page.$eval('audio.music', (a) => a.getAttribute('src')), /^music\.mp3$/);
  await page.mouse.click(20, 20); // a first gesture, for browsers that wait for one
  await page.waitForFunction(() => { const a = document.querySelector('audio.music'); return !a.paused && a.currentTime > 0.2; }, { timeout: 10000 });
  assert.deepEqual(await page.$eval('audio.music', (a) => [a.loop, a.duration > 2.5]), [true, true], 'the whole mix, looping');
  await page.click('.control.mute');
  assert.equal(await page.$eval('audio.music', (a) => a.muted), true);
  assert.equal(await page.$eval('.control.mute', (b) => b.getAttribute('aria-label')), 'Sound on');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('automatic play advances after the delay and stops at the end; space pauses it', async () => {
  const url = publishGallery('auto', '<AutoPlay>True</AutoPlay><AutoDelay>1</AutoDelay><AutoLoop>False</AutoLoop>');
  const page = await openGallery(url);
  assert.equal(await counter(page), '1 / 6');
  await page.waitForFunction(() => document.querySelector('.counter').textContent === '2 / 6', { timeout: 1900 });
  await page.keyboard.press(' ');
  await new Promise((resolve) => setTimeout(resolve, 1300));
  assert.equal(await counter(page), '2 / 6', 'paused');
  await page.keyboard.press('End');
  await page.keyboard.press(' ');
  await new Promise((resolve) => setTimeout(resolve, 1300));
  assert.deepEqual([await counter(page), await page.$eval('.gallery', (g) => g.classList.contains('playing'))], ['6 / 6', false]);
  await page.close();
});

test('the scrolling actions: cursor sensing and automatic scrolling move the scene by themselves', async () => {
  for (const dragType of ['st_Influence', 'st_Auto']) {
    const url = publishGallery(dragType, `<DragType>${dragType}</DragType><UseFill>True</UseFill>`);
    const page = await openGallery(url);
    if (dragType === 'st_Influence') await page.mouse.move(1270, 360);
    await page.waitForFunction(() => document.querySelector('.counter').textContent !== '1 / 6', { timeout: 5000 });
    assert.deepEqual(page.problems, [], dragType);
    await page.close();
  }
});

test('a swipe moves the scene; reduced motion gives the flat layout', async () => {
  const page = await openGallery(sample, { width: 800, height: 600, hasTouch: true, isMobile: true });
  await page.touchscreen.touchStart(600, 300);
  for (let x = 560; x >= 200; x -= 40) await page.touchscreen.touchMove(x, 300);
  await page.touchscreen.touchEnd();
  await page.waitForFunction(() => document.querySelector('.counter').textContent !== '1 / 6');
  await page.close();

  const calm = await openPage(browser, null);
  await calm.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  await calm.goto(sample);
  await calm.waitForSelector('.gallery.ready.calm');
  const turns = await calm.$$eval('.photo', (nodes) => nodes.map((n) => [...n.style.transform.matchAll(/rotate[XY]\(([-\d.]+)deg\)/g)].map((m) => Number(m[1]))));
  assert.ok(turns.every((t) => t.length === 2 && t.every((angle) => angle === 0)), JSON.stringify(turns));
  await calm.close();
});

// The player's own page in the program folder, with the movie dropped onto it.
async function dropMovie(page, bytes, name) {
  await page.evaluate((base64, fileName) => {
    const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([data], fileName));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, Buffer.from(bytes).toString('base64'), name);
}

test('the published movie dropped onto the player page shows the same photos', async () => {
  const page = await openPage(browser, 'file://' + path.join(PROGRAM, 'GalleryPlayer', 'index.html'));
  await page.waitForSelector('.opener');
  await dropMovie(page, fs.readFileSync(path.join(PROGRAM, 'Sample', 'background.jpeg')), 'holiday.jpg');
  await page.waitForFunction(() => /not a gallery published by Lumivue/.test(document.querySelector('.opener .message').textContent));
  await dropMovie(page, fs.readFileSync(movie), 'holiday.swf');
  await page.waitForSelector('.gallery.ready');
  assert.equal(await page.title(), 'holiday');
  assert.deepEqual((await shownPhotos(page)).map((p) => p.caption), CAPTIONS);
  await clickPhoto(page, 0);
  assert.equal((await viewerState(page)).description, 'The first morning by the sea.');
  assert.equal(await page.$eval('audio.music', (a) => a.src.startsWith('blob:')), true);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('a second movie dropped onto the player page replaces the gallery, and the first one leaves no listener behind', async () => {
  const page = await openPage(browser, null);
  await page.evaluateOnNewDocument(countListeners);
  await page.goto('file://' + path.join(PROGRAM, 'GalleryPlayer', 'index.html'), { waitUntil: 'load' });
  await page.waitForSelector('.opener');
  const live = () => page.evaluate(() => window.liveListeners());
  const playing = [];
  for (const name of ['first.swf', 'second.swf', 'third.swf']) {
    await dropMovie(page, fs.readFileSync(movie), name);
    await page.waitForFunction((title) => document.title === title && document.querySelector('.gallery.ready'), {}, name.replace('.swf', ''));
    await clickPhoto(page, 1);
    await page.keyboard.press('Escape');
    playing.push(await live());
  }
  assert.deepEqual(await page.$$eval('.gallery, audio.music, .opener', (nodes) => nodes.length), 2, 'one gallery and its music');
  assert.deepEqual(playing.slice(1), [playing[0], playing[0]], 'each gallery has the listeners of the first');
  await page.keyboard.press('ArrowRight');
  assert.equal(await counter(page), '3 / 6', 'one step: no handler of an earlier gallery runs');
  await dropMovie(page, fs.readFileSync(path.join(PROGRAM, 'Sample', 'background.jpeg')), 'holiday.jpg');
  await page.waitForFunction(() => /not a gallery published by Lumivue/.test(document.querySelector('.message').textContent));
  assert.equal(await page.title(), 'third', 'a file that is no gallery leaves the gallery playing');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('?movie= opens a movie over http', async () => {
  const files = { '/index.html': path.join(PROGRAM, 'GalleryPlayer', 'index.html'), '/trip.swf': movie };
  for (const name of fs.readdirSync(path.join(PROGRAM, 'GalleryPlayer'))) files['/' + name] = path.join(PROGRAM, 'GalleryPlayer', name);
  let releaseRest = null;
  server = http.createServer((request, response) => {
    if (request.url === '/slow.swf') {
      // the head of the movie at once, the rest when the test says
      const bytes = fs.readFileSync(movie);
      const head = Math.floor(bytes.length * 0.6);
      response.writeHead(200, { 'Content-Length': bytes.length });
      response.write(bytes.subarray(0, head));
      releaseRest = () => response.end(bytes.subarray(head));
      return;
    }
    const file = files[new URL(request.url, 'http://x').pathname];
    response.writeHead(file ? 200 : 404);
    response.end(file ? fs.readFileSync(file) : '');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  const page = await openGallery(`${base}/index.html?movie=trip.swf`);
  assert.equal(await page.title(), 'trip');
  assert.deepEqual((await shownPhotos(page)).map((p) => p.alt), CAPTIONS);
  await page.close();
  // the first photo shows while the rest of the movie is on its way
  const slow = await openPage(browser, `${base}/index.html?movie=slow.swf`);
  await slow.waitForFunction(() => { const img = document.querySelector('.opener-preview'); return img && img.complete && img.naturalWidth > 0; });
  assert.match(await slow.$eval('.opener .message', (node) => node.textContent), /^Opening slow\.swf… \d+ %$/);
  releaseRest();
  await slow.waitForSelector('.gallery.ready');
  assert.deepEqual([await slow.$('.opener-preview'), slow.problems], [null, []]);
  await slow.close();
  const missing = await openPage(browser, `${base}/index.html?movie=gone.swf`);
  await missing.waitForFunction(() => /cannot be loaded/.test(document.body.textContent));
  await missing.close();
  // a name with a '%' that is no escape: a message, not an uncaught error
  const odd = await openPage(browser, `${base}/index.html?movie=a%25E0.swf`);
  await odd.waitForFunction(() => /The movie a%E0\.swf cannot be loaded/.test(document.body.textContent));
  assert.deepEqual(odd.problems.filter((problem) => !/404/.test(problem)), []);
  await odd.close();
});
