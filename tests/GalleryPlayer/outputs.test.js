// What a recipient opens, in headless Chromium: the web page beside its movie (over loopback http
// it plays at once; from file:// it asks for the movie with one click and plays it), the one-file
// gallery (from file:// alone in a folder, and over http) and the one-file gallery attached to the
// e-mail, taken from the message the mail program was asked to make.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { launch, openPage } = require('./support/browser.js');
const { workspace, sampleProject, writeTone, withMusic } = require('./support/publish.js');

const CAPTIONS = ['Beach at dawn', 'Dunes', 'Beach again', 'Harbour', 'Hills', 'Sunset'];

let space, browser, server, base;
const published = {};

// Serves the files of the workspace folder.
function serve(folder) {
  server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (name === '/favicon.ico') { response.writeHead(204); response.end(); return; } // asked for by the browser itself
    const file = path.join(folder, name);
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': file.endsWith('.html') ? 'text/html' : 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(`http://127.0.0.1:${server.address().port}`)));
}

test.before(async () => {
  space = workspace();
  const tone = writeTone(path.join(space.folder, 'tone.wav'), 3);
  const project = sampleProject(space.folder, 'trip', (text) => withMusic(text, tone, 3));
  for (const name of ['page', 'single', 'alone', 'mail', 'mailbox']) fs.mkdirSync(path.join(space.folder, name));
  published.page = space.publish(project, 'html', path.join(space.folder, 'page', 'trip.html'));
  published.single = space.publish(project, 'single', path.join(space.folder, 'single', 'trip.html'));
  // A lone copy: nothing beside it to read.
  fs.copyFileSync(published.single, path.join(space.folder, 'alone', 'holiday.html'));
  // The mail program stand-in keeps what it was asked to attach, as a recipient gets it.
  const mailer = path.join(space.folder, 'xdg-email');
  fs.writeFileSync(mailer, `#!/bin/sh\nwhile [ $# -gt 0 ]; do\n  case "$1" in --attach) cp "$2" "${path.join(space.folder, 'mailbox')}/"; shift;; esac\n  shift\ndone\n`);
  fs.chmodSync(mailer, 0o755);
  process.env.LUMIVUE_XDG_EMAIL = mailer;
  space.publish(project, 'email', path.join(space.folder, 'mail', 'trip.swf'));
  base = await serve(space.folder);
  browser = await launch(['--autoplay-policy=no-user-gesture-required']);
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (space) space.remove();
});

// The photos of the scene once every one in view has arrived: captions, and whether each is shown.
async function shownPhotos(page) {
  await page.waitForSelector('.gallery.ready');
  await page.waitForFunction(() => [...document.querySelectorAll('.photo:not(.away):not([hidden]) img')].every((img) => img.complete && img.naturalWidth > 0));
  return page.$$eval('.photo', (nodes) => nodes.map((node) => ({
    caption: node.querySelector('figcaption') && node.querySelector('figcaption').textContent,
    shown: node.querySelector('img').naturalWidth > 0,
  })));
}

async function expectGallery(page, title) {
  const photos = await shownPhotos(page);
  assert.deepEqual(photos.map((p) => p.caption), CAPTIONS);
  assert.ok(photos.every((p) => p.shown), 'every photo shown');
  assert.equal(await page.title(), title);
  // The large view and the music come along.
  await page.click('.photo[data-index="3"]');
  await page.waitForFunction(() => !document.querySelector('.viewer').hidden);
  assert.equal(await page.$eval('.viewer-caption', (node) => node.textContent), 'Harbour');
  await page.waitForFunction(() => document.querySelector('.viewer-photo').naturalWidth > 0);
  assert.equal(await page.$eval('audio.music', (audio) => audio.src.startsWith('blob:')), true);
  assert.deepEqual(page.problems, []);
}

test('the web page over http fetches its movie and plays it at once', async () => {
  const page = await openPage(browser, `${base}/page/trip.html`);
  await expectGallery(page, 'trip');
  assert.equal(await page.$('embed'), null, 'the Flash markup makes no empty box');
  await page.close();
});

test('the web page over http without its movie says so and still offers the picker', async () => {
  fs.mkdirSync(path.join(space.folder, 'moved'));
  fs.copyFileSync(published.page, path.join(space.folder, 'moved', 'trip.html'));
  const page = await openPage(browser, `${base}/moved/trip.html`);
  await page.waitForFunction(() => /could not be loaded/.test(document.querySelector('.opener').textContent));
  assert.equal(await page.$eval('.opener-choose', (node) => node.textContent), 'Choose trip.swf\u2026');
  await page.close();
});

test('the web page from a double-click asks for its movie once, says why, and plays it', async () => {
  const page = await openPage(browser, 'file://' + published.page);
  await page.waitForSelector('.opener');
  const prompt = await page.$eval('.opener', (node) => node.textContent);
  assert.match(prompt, /trip\.swf, the file beside it/);
  assert.match(prompt, /opened from your disk may not read other files/);
  assert.equal(await page.$eval('.opener-choose', (node) => node.textContent), 'Choose trip.swf\u2026');
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('.opener-choose')]);
  await chooser.accept([path.join(space.folder, 'page', 'trip.swf')]);
  await expectGallery(page, 'trip');
  await page.close();
});

test('the web page given a file that is no movie says so', async () => {
  const page = await openPage(browser, 'file://' + published.page);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('.opener-choose')]);
  await chooser.accept([path.join(space.folder, 'tone.wav')]);
  await page.waitForFunction(() => /not a gallery published by Lumivue/.test(document.querySelector('.opener .message').textContent));
  await page.close();
});

test('the one-file gallery plays alone from file:// and over http', async () => {
  for (const url of ['file://' + path.join(space.folder, 'alone', 'holiday.html'), `${base}/single/trip.html`]) {
    const requests = [];
    const page = await openPage(browser, null);
    page.on('request', (request) => { if (!/^(data|blob):|\/favicon\.ico$/.test(request.url())) requests.push(request.url()); });
    await page.goto(url, { waitUntil: 'load' });
    await expectGallery(page, 'trip');
    assert.deepEqual(requests, [url], 'nothing is read but the page itself');
    await page.close();
  }
});

test('the e-mail attaches a one-file gallery that plays, and the movie', async () => {
  const mailbox = path.join(space.folder, 'mailbox');
  assert.deepEqual(fs.readdirSync(mailbox).sort(), ['trip.html', 'trip.swf']);
  const page = await openPage(browser, 'file://' + path.join(mailbox, 'trip.html'));
  await expectGallery(page, 'trip');
  await page.close();
});
