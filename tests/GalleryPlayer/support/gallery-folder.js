// Writes a web gallery folder laid out as the publishing program writes one (index.html with its
// data block, player/, photos/, thumbs/, background.jpg, music.mp3) from files on disk, for
// pages the tests need that no project publishes (several templates, options, many photos).
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const PLAYER = path.join(__dirname, '..', '..', '..', 'GalleryPlayer');
const Movie = require(path.join(PLAYER, 'movie.js'));

function put(source, target) {
  if (typeof source === 'string') fs.copyFileSync(source, target);
  else fs.writeFileSync(target, source);
}

function escapeJson(value) {
  return JSON.stringify(value).replace(/[<>&\u2028\u2029]/g, (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));
}

function escapeHtml(text) {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

// `photos`: [{ file or bytes, caption, description, url, urlType, width, height }]; `options` as the
// page's template data; `music` and `background`: files (or their bytes) or null.
function writeGallery(folder, { title = 'Gallery', stage = { width: 960, height: 540 }, templateId = 0, options = {},
  photos, music = null, background = null, musicLoop = true }) {
  fs.rmSync(folder, { recursive: true, force: true });
  for (const sub of ['player', 'photos', 'thumbs']) fs.mkdirSync(path.join(folder, sub), { recursive: true });
  for (const name of fs.readdirSync(PLAYER)) {
    if (/\.(js|css)$/.test(name)) fs.copyFileSync(path.join(PLAYER, name), path.join(folder, 'player', name));
  }
  const entries = photos.map((photo, i) => {
    const name = String(i + 1).padStart(4, '0') + '.jpg';
    put(photo.bytes || photo.file, path.join(folder, 'photos', name));
    put(photo.bytes || photo.file, path.join(folder, 'thumbs', name));
    return { src: 'photos/' + name, thumb: 'thumbs/' + name, width: photo.width || 0, height: photo.height || 0,
      caption: photo.caption || '', description: photo.description || '', url: photo.url || '', urlType: photo.urlType || 'st_new' };
  });
  if (background) put(background, path.join(folder, 'background.jpg'));
  if (music) put(music, path.join(folder, 'music.mp3'));
  const data = {
    format: 'lumivue-gallery', version: 1, title, stage,
    template: { id: templateId, useFrame: false, bgColor: '#101820', background: background ? 'background.jpg' : null,
      useLight: false, useFill: false, autoPlay: false, autoDelay: 5, autoLoop: false, fullPlay: false, dragType: 'st_Drag', ...options },
    music: { src: music ? 'music.mp3' : null, loop: musicLoop },
    photos: entries,
  };
  const page = fs.readFileSync(path.join(PLAYER, 'index.html'), 'utf8')
    .replace('@@GALLERY_TITLE@@', () => escapeHtml(title))
    .replace('@@GALLERY_DATA@@', () => escapeJson(data));
  fs.writeFileSync(path.join(folder, 'index.html'), page);
  return path.join(folder, 'index.html');
}

// A web gallery folder with a published movie's photos, options and music; `changes` override
// template options.
async function galleryFromMovie(folder, bytes, changes = {}) {
  const { gallery, files } = await Movie.readMovie(new Uint8Array(bytes), { title: 'sample' });
  const { background, ...options } = gallery.template;
  return writeGallery(folder, {
    title: gallery.title, stage: gallery.stage, templateId: options.id, options: { ...options, ...changes },
    photos: gallery.photos.map((photo) => ({ ...photo, bytes: files[photo.src] })),
    background: background && files[background], music: files['music.mp3'], musicLoop: gallery.music.loop,
  });
}

module.exports = { writeGallery, galleryFromMovie };
