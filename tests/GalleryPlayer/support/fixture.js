// Web galleries written straight from the player's files, without the program: any number of
// photos (small SVG pictures that print their own number and width), every optional field of the
// gallery data, and the plain list of photos in the page, laid out as a published gallery is
// (the page beside player/, photos/ and thumbs/).
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const PLAYER = path.join(__dirname, '..', '..', '..', 'GalleryPlayer');
const WIDTHS = [640, 1280, 1920, 2560];

function svg(width, height, label, hue) {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">` +
    `<rect width="100%" height="100%" fill="hsl(${hue},45%,40%)"/>` +
    `<circle cx="${width / 2}" cy="${height / 2}" r="${Math.min(width, height) / 3}" fill="hsl(${(hue + 180) % 360},50%,65%)"/>` +
    `<text x="50%" y="54%" font-family="sans-serif" font-size="${Math.round(height / 8)}" text-anchor="middle" fill="#fff">${label}</text></svg>`;
}

function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

// Writes a gallery into `folder` and returns the file:// address of its page.
//   count        photos (default 6); every third one portrait
//   template     template settings merged over the defaults ({ id: 0, ... })
//   sizes        write each photo in the widths 640 … 2560 it reaches, and list them
//   details      add date taken, camera, lens and exposure to every photo
//   download     let viewers download each photo
//   list         write the plain list of photos into the page (default true)
//   description  the gallery's description
function writeGallery(folder, options = {}) {
  const count = options.count ?? 6;
  fs.mkdirSync(path.join(folder, 'photos'), { recursive: true });
  fs.mkdirSync(path.join(folder, 'thumbs'), { recursive: true });
  fs.mkdirSync(path.join(folder, 'player'), { recursive: true });
  for (const name of fs.readdirSync(PLAYER))
    if (/\.(js|css)$/.test(name)) fs.copyFileSync(path.join(PLAYER, name), path.join(folder, 'player', name));

  const photos = [];
  for (let i = 0; i < count; ++i) {
    const number = String(i + 1).padStart(4, '0');
    const portrait = i % 3 === 2;
    const full = portrait ? [1800, 2400] : [3000, 2000];
    const hue = (i * 47) % 360;
    const thumbSize = portrait ? [180, 240] : [320, 213];
    fs.writeFileSync(path.join(folder, 'thumbs', number + '.svg'), svg(thumbSize[0], thumbSize[1], `${i + 1}`, hue));
    const photo = { src: `photos/${number}.svg`, thumb: `thumbs/${number}.svg`, width: 720, height: portrait ? 960 : 480,
      caption: `Photo number ${i + 1}`, description: '' };
    fs.writeFileSync(path.join(folder, photo.src), svg(photo.width, photo.height, `${i + 1} src`, hue));
    if (options.sizes) {
      photo.sizes = [];
      const long = Math.max(...full);
      for (const width of WIDTHS.filter((w) => w < long).concat(long)) {
        const scale = width / long;
        const size = { src: `photos/${width}/${number}.svg`, width: Math.round(full[0] * scale), height: Math.round(full[1] * scale) };
        fs.mkdirSync(path.join(folder, 'photos', String(width)), { recursive: true });
        fs.writeFileSync(path.join(folder, size.src), svg(size.width, size.height, `${i + 1} @${size.width}`, hue));
        photo.sizes.push(size);
      }
      if (options.download) photo.download = photo.sizes[photo.sizes.length - 1].src;
    } else if (options.download) {
      photo.download = photo.src;
    }
    if (options.details)
      photo.details = { taken: '2024-06-01T14:03:00', camera: 'Camera X100', lens: '35 mm prime', exposure: '1/250 s · f/5.6 · ISO 200 · 35 mm' };
    photos.push(photo);
  }

  const title = options.title || 'Fixture gallery';
  const data = {
    format: 'lumivue-gallery', version: 1, title, description: options.description || '',
    stage: { width: 960, height: 540 },
    template: { id: 0, useFrame: false, bgColor: '#203040', background: null, useLight: false, useFill: false, autoPlay: false,
      autoDelay: 5, autoLoop: false, fullPlay: false, dragType: 'st_Drag', ...options.template },
    music: { src: null, loop: true },
    photos,
  };
  const list = options.list === false ? '' : `<h1>${escapeHtml(title)}</h1>\n` +
    (data.description ? `<p class="gallery-description">${escapeHtml(data.description)}</p>\n` : '') +
    '<ul class="photo-list">\n' + photos.map((p) => `<li><a href="${p.src}"><img src="${p.thumb}" alt="${escapeHtml(p.caption)}" ` +
      `width="${p.width}" height="${p.height}" loading="lazy"></a> ${escapeHtml(p.caption)}</li>`).join('\n') + '\n</ul>';
  const json = JSON.stringify(data).replace(/</g, '\\u003c').replace(/>/g, '\\u003e').replace(/&/g, '\\u0026');
  const page = fs.readFileSync(path.join(PLAYER, 'index.html'), 'utf8')
    .replace('<script defer src="movie.js"></script>\n', '')
    .replace(/ (src|href)="/g, ' $1="player/')
    .replace('@@GALLERY_TITLE@@', escapeHtml(title))
    .replace('<!--@@GALLERY_LIST@@-->', list)
    .replace('@@GALLERY_DATA@@', json);
  fs.writeFileSync(path.join(folder, 'index.html'), page);
  return 'file://' + path.join(folder, 'index.html');
}

module.exports = { writeGallery, WIDTHS };
