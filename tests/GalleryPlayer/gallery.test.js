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
  assert.deepEqual(gallery.photos[0], data().photos[0]);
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
