// The page's gallery data: what the player takes on trust after checking, and what it refuses.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const Gallery = require('../../GalleryPlayer/gallery.js');

function data(changes = {}) {
  return {
    format: 'lumivue-gallery', version: 1, title: 'trip', stage: { width: 960, height: 540 },
    template: { id: 3, useFrame: true, bgColor: '#A0B0C0', background: 'background.jpg', useLight: false, useFill: true,
      autoPlay: true, autoDelay: 7, autoLoop: true, fullPlay: true, dragType: 'st_Influence' },
    music: { src: 'music.mp3', loop: false },
    photos: [{ src: 'photos/0001.jpg', thumb: 'thumbs/0001.jpg', width: 720, height: 540, caption: 'A', description: 'B',
      url: 'https://example.org/', urlType: 'st_current' }],
    ...changes,
  };
}

test('well-formed data is taken as it is', () => {
  const gallery = Gallery.normalise(data());
  assert.deepEqual(gallery.template, { id: 3, useFrame: true, bgColor: '#a0b0c0', background: 'background.jpg', useLight: false,
    useFill: true, autoPlay: true, autoDelay: 7, autoLoop: true, fullPlay: true, dragType: 'st_Influence' });
  assert.deepEqual(gallery.photos[0], { ...data().photos[0], sizes: [], details: null, download: '' }, 'optional fields absent');
  assert.deepEqual([gallery.title, gallery.stage, gallery.music], ['trip', { width: 960, height: 540 }, { src: 'music.mp3', loop: false }]);
});

test('odd values fall back to safe ones', () => {
  const cases = [
    [{ template: { id: 6 } }, (g) => g.template.id, 0],
    [{ template: { id: -1 } }, (g) => g.template.id, 0],
    [{ template: { id: '2' } }, (g) => g.template.id, 2],
    [{ template: { id: 1.5 } }, (g) => g.template.id, 0],
    [{ template: { bgColor: 'red' } }, (g) => g.template.bgColor, '#000000'],
    [{ template: { autoDelay: 0 } }, (g) => g.template.autoDelay, 1],
    [{ template: { autoDelay: 'soon' } }, (g) => g.template.autoDelay, 5],
    [{ template: { dragType: 'st_Fly' } }, (g) => g.template.dragType, 'st_Drag'],
    [{ template: { useFrame: 'True' } }, (g) => g.template.useFrame, false],
    [{ template: null }, (g) => g.template.dragType, 'st_Drag'],
    [{ stage: { width: 0, height: 'x' } }, (g) => g.stage, { width: 960, height: 540 }],
    [{ stage: { width: 1000, height: 10 } }, (g) => g.stage, { width: 1000, height: 250 }],
    [{ title: '  ' }, (g) => g.title, 'Gallery'],
    [{ music: null }, (g) => g.music, { src: null, loop: true }],
  ];
  for (const [change, pick, expected] of cases) {
    const raw = data();
    for (const key of Object.keys(change))
      raw[key] = change[key] && typeof change[key] === 'object' ? { ...raw[key], ...change[key] } : change[key];
    assert.deepEqual(pick(Gallery.normalise(raw)), expected, JSON.stringify(change));
  }
});

test('links open only web and mail addresses; files only from the gallery', () => {
  const links = [
    ['https://example.org/x', 'https://example.org/x'],
    ['mailto:me@example.org', 'mailto:me@example.org'],
    ['www.example.org/page', 'http://www.example.org/page'],
    ['javascript:alert(1)', ''],
    [' JavaScript:alert(1)', ''],
    ['data:text/html,<script>alert(1)</script>', ''],
    ['just words', ''],
    [null, ''],
  ];
  for (const [url, expected] of links) assert.equal(Gallery.safeLink(url), expected, String(url));
  const photos = [{ src: 'javascript:x' }, { src: '/etc/passwd' }, { src: 'https://elsewhere/a.jpg' }, { src: 'photos/0002.jpg' }, {}];
  const gallery = Gallery.normalise(data({ photos }));
  assert.deepEqual(gallery.photos.map((p) => [p.src, p.thumb]), [['photos/0002.jpg', 'photos/0002.jpg']]);
});

test('the page block: unfilled, damaged, foreign or newer', () => {
  assert.equal(Gallery.fromPageText('@@GALLERY' + '_DATA@@'), null);
  assert.equal(Gallery.fromPageText(''), null);
  assert.equal(Gallery.fromPageText(JSON.stringify(data())).title, 'trip');
  const refused = [
    ['{"format": "lumivue-gallery", "photos": [', 'This gallery page is damaged: its photo list cannot be read.'],
    ['{"format": "other", "version": 1, "photos": []}', Gallery.NOT_A_GALLERY],
    ['{"format": "lumivue-gallery", "version": 1}', Gallery.NOT_A_GALLERY],
    [JSON.stringify(data({ version: 2 })), 'This gallery was made by a newer Lumivue; this player cannot show it.'],
  ];
  for (const [text, message] of refused) assert.throws(() => Gallery.fromPageText(text), { name: 'GalleryError', message }, text);
});

test('sizes, details and download are checked like the rest', () => {
  const photo = {
    src: 'photos/0001.jpg', width: 720, height: 540,
    sizes: [{ src: 'photos/1280/0001.jpg', width: 1280, height: 960 }, { src: 'photos/640/0001.jpg', width: 640, height: 480 },
      { src: 'javascript:alert(1)', width: 1920, height: 1440 }, { src: 'photos/x.jpg', width: 0, height: 10 }, null],
    details: { taken: '2024-06-01T14:03:00', camera: ' Camera ', lens: '', exposure: 5, gps: '48.1,11.5' },
    download: 'https://elsewhere.example/0001.jpg',
  };
  const gallery = Gallery.normalise(data({ description: ' Summer ', photos: [photo] }));
  assert.equal(gallery.description, 'Summer');
  assert.deepEqual(gallery.photos[0].sizes.map((s) => s.width), [640, 1280], 'usable sizes, smallest first');
  assert.deepEqual(gallery.photos[0].details, { taken: '2024-06-01T14:03:00', camera: 'Camera', exposure: '5' }, 'known fields only');
  assert.equal(gallery.photos[0].download, '', 'downloads only from the gallery itself');
  assert.equal(Gallery.normalise(data({ photos: [{ src: 'a.jpg', details: { lens: ' ' } }] })).photos[0].details, null);
});

test('the large view takes the smallest size that fills the screen\'s device pixels', () => {
  const sizes = [640, 1280, 1920, 2560, 3000].map((w) => ({ src: `w${w}`, width: w, height: w * 2 / 3 }));
  const portrait = [640, 1280, 1800].map((w) => ({ src: `p${w}`, width: w, height: w * 4 / 3 }));
  const cases = [
    // box width × height, pixel ratio, photo sizes → file
    [390, 700, 1, sizes, 'w640'],
    [390, 700, 2, sizes, 'w1280'],
    [390, 700, 3, sizes, 'w1280'],
    [1280, 700, 1, sizes, 'w1280'],
    [1280, 700, 2, sizes, 'w2560'],
    [3840, 2000, 1, sizes, 'w3000'],
    [3840, 2000, 2, sizes, 'w3000'],
    [1280, 700, 1, portrait, 'p640'],
    [1280, 700, 2, portrait, 'p1280'],
    [1280, 700, 0, sizes, 'w1280'],
    [1280, 700, 2, [], 'photos/0001.jpg'],
  ];
  for (const [w, h, ratio, list, expected] of cases)
    assert.equal(Gallery.chooseSource({ src: 'photos/0001.jpg', sizes: list }, w, h, ratio), expected, `${w}×${h} at ${ratio}`);
});
