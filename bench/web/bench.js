// Measures the web gallery of the sample project enlarged to many real photos, in each of the six
// templates, beside two anchors built from the same photos in the same run: the floor, a plain
// page of the thumbnails as <img loading="lazy"> in a grid, and a PhotoSwipe page (a grid of the
// thumbnails linking to the photos, opened in that library's viewer). Prints for every page:
//   Lighthouse's phone scores (performance, accessibility, best practices, SEO), medians of the
//     runs, the pages served over loopback http;
//   frames per second without a GPU (Chromium's --disable-gpu) during five seconds of motion: the
//     scene moving by itself, the grid scrolling, the viewer sliding from photo to photo;
//   the bytes fetched before the first photo stands on a phone's screen (390 x 844, 3 device
//     pixels per CSS pixel).
// And for the default template beside the floor, on a desktop window: the time to the first photo
// and the page's own weight (HTML, CSS, JavaScript, JSON).
//   node bench/web/bench.js [--quick] PHOTO...   (run by bench/web/run)
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const support = path.join(__dirname, '..', '..', 'tests', 'GalleryPlayer', 'support');
const { launch, openPage } = require(path.join(support, 'browser.js'));
const { PROGRAM, workspace, sampleProject } = require(path.join(support, 'publish.js'));

const quick = process.argv[2] === '--quick';
const DESKTOP = { width: 1280, height: 720 };
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const TEMPLATES = ['Photo Wall', 'Cube', 'Carousel', 'Gallery Hall', 'Simple Slides', 'Mosaic'];
const LIGHTHOUSE_RUNS = quick ? 1 : 3;
const FIRST_PHOTO_RUNS = quick ? 3 : 9;
const FPS_RUNS = quick ? 1 : 3;

function escapeXml(text) {
  return text.replace(/[<>&]/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;' })[c]);
}

function escapeHtml(text) {
  return text.replace(/[<>&"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

// The sample project with its photos replaced by `photos` (captions and descriptions of the
// sample's own, in turn), moving by itself.
function enlargedProject(folder, photos) {
  return sampleProject(folder, 'gallery', (text) => {
    const samples = [...text.matchAll(/<Description>(.*?)<\/Description>[\s\S]*?<Caption>(.*?)<\/Caption>/g)];
    const images = photos.map((file, i) => {
      const [, description, caption] = samples[i % samples.length];
      return `<TImageObj><ID>${i + 1}</ID><SrcFile>${escapeXml(file)}</SrcFile><Description>${description}</Description>` +
        `<URLType>st_new</URLType><ISEdit>False</ISEdit><Caption>${caption} ${i + 1}</Caption></TImageObj>`;
    }).join('');
    return text.replace(/<Images>[\s\S]*<\/Images>/, `<Images>${images}</Images>`)
      .replace('<DragType>st_Drag</DragType>', '<DragType>st_Auto</DragType>');
  });
}

// The web gallery as the program publishes it; its page, and the gallery data the page holds.
function publishGallery(space, project) {
  const folder = path.join(space.folder, 'web');
  execFileSync(path.join(PROGRAM, 'Pictavo'), ['--publish', project, '--kind', 'web', '--output', folder],
    { env: { ...process.env, LUMIVUE_HOME: path.join(space.folder, 'home'), QT_QPA_PLATFORM: 'offscreen' }, stdio: 'pipe' });
  const page = fs.readFileSync(path.join(folder, 'index.html'), 'utf8');
  const data = JSON.parse(page.match(/id="gallery-data">([\s\S]*?)<\/script>/)[1]);
  return { folder, page, data };
}

// One page of the gallery for each template: the same page with the template's number in its data.
function writeTemplatePages(gallery) {
  return TEMPLATES.map((name, id) => {
    const file = `template-${id}.html`;
    const data = { ...gallery.data, template: { ...gallery.data.template, id } };
    const json = JSON.stringify(data).replace(/</g, '\\u003c').replace(/>/g, '\\u003e').replace(/&/g, '\\u0026')
      .replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029');
    const page = gallery.page.replace(/(id="gallery-data">)[\s\S]*?(<\/script>)/, (whole, open, close) => open + json + close);
    fs.writeFileSync(path.join(gallery.folder, file), page);
    return { name, file, move: '' };
  });
}

const ANCHOR_HEAD = '<!DOCTYPE html><html lang="en"><head><meta charset="utf-8">' +
  '<meta name="viewport" content="width=device-width, initial-scale=1"><link rel="icon" href="data:,">';

function writeFloor(gallery) {
  const thumbs = gallery.data.photos.map((photo) => photo.thumb);
  fs.writeFileSync(path.join(gallery.folder, 'floor.html'), ANCHOR_HEAD + '<title>floor</title><style>' +
    'body{margin:0;background:#101820;display:grid;grid-template-columns:repeat(auto-fill,minmax(240px,1fr));gap:8px}' +
    'img{width:100%;aspect-ratio:4/3;object-fit:cover;display:block}</style></head><body>' +
    thumbs.map((thumb) => `<img loading="lazy" src="${thumb}" alt="">`).join('') + '</body></html>');
  return { name: 'floor (lazy <img> grid)', file: 'floor.html',
    move: 'let y = 0; (function scroll() { window.scrollTo(0, y += 4); requestAnimationFrame(scroll); })();' };
}

// A PhotoSwipe page as its documentation builds one: a grid of thumbnails linking to the photos,
// each link giving the photo's size, opened in the viewer. It links the size the gallery's own
// page names for a photo, and the description the gallery's page carries.
function writePhotoSwipe(gallery) {
  const library = path.join(__dirname, '..', '..', 'node_modules', 'photoswipe', 'dist');
  const own = path.join(gallery.folder, 'photoswipe');
  fs.mkdirSync(own, { recursive: true });
  for (const file of ['photoswipe-lightbox.esm.min.js', 'photoswipe.esm.min.js', 'photoswipe.css'])
    fs.copyFileSync(path.join(library, file), path.join(own, file));
  const links = gallery.data.photos.map((photo) => {
    const thumb = photo.width >= photo.height ? [240, Math.round(240 * photo.height / photo.width)]
      : [Math.round(180 * photo.width / photo.height), 180];
    return `<a href="${photo.src}" data-pswp-width="${photo.width}" data-pswp-height="${photo.height}">` +
      `<img src="${photo.thumb}" alt="${escapeHtml(photo.caption)}" width="${thumb[0]}" height="${thumb[1]}" loading="lazy"></a>`;
  }).join('\n');
  fs.writeFileSync(path.join(gallery.folder, 'photoswipe.html'), ANCHOR_HEAD +
    `<title>${escapeHtml(gallery.data.title)}</title><meta name="description" content="${escapeHtml(gallery.data.description || gallery.data.title)}">` +
    '<link rel="stylesheet" href="photoswipe/photoswipe.css"><style>' +
    'body{margin:0;background:#101820;color:#eee;font-family:sans-serif}' +
    '#gallery{display:grid;grid-template-columns:repeat(auto-fill,minmax(160px,1fr));gap:8px;padding:8px}' +
    '#gallery img{width:100%;height:auto;aspect-ratio:4/3;object-fit:cover;display:block}</style></head><body>' +
    `<main><h1>${escapeHtml(gallery.data.title)}</h1><div id="gallery">${links}</div></main>` +
    '<script type="module">import PhotoSwipeLightbox from "./photoswipe/photoswipe-lightbox.esm.min.js";' +
    'const lightbox = new PhotoSwipeLightbox({ gallery: "#gallery", children: "a", pswpModule: () => import("./photoswipe/photoswipe.esm.min.js") });' +
    'lightbox.init(); window.lightbox = lightbox;</script></body></html>');
  return { name: 'PhotoSwipe', file: 'photoswipe.html',
    move: 'window.lightbox.loadAndOpen(0); setInterval(() => window.lightbox.pswp && window.lightbox.pswp.next(), 700);' };
}

// Serves `folder` over loopback http; resolves to the server, whose `url(file)` gives addresses.
function serve(folder) {
  const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
    '.jpg': 'image/jpeg', '.json': 'application/json', '.mp3': 'audio/mpeg' };
  const server = http.createServer((request, response) => {
    const file = path.join(folder, decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'max-age=3600' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    server.url = (file) => `http://127.0.0.1:${server.address().port}/${file}`;
    resolve(server);
  }));
}

// Before anything of the page runs: a watcher that notes the first frame in which a loaded photo
// of a real size stands in the window (a list kept for screen readers out of sight does not count).
function watchFirstPhoto() {
  window.__firstPhoto = 0;
  function look() {
    for (const image of document.images) {
      if (!image.complete || !image.naturalWidth) continue;
      const box = image.getBoundingClientRect();
      const style = getComputedStyle(image);
      if (box.width > 16 && box.height > 16 && box.right > 0 && box.bottom > 0 && box.left < innerWidth &&
          box.top < innerHeight && style.visibility !== 'hidden' && style.opacity !== '0') {
        window.__firstPhoto = performance.now();
        return;
      }
    }
    requestAnimationFrame(look);
  }
  requestAnimationFrame(look);
}

// The time to the first photo on screen, the bytes fetched until then, and the page's own weight
// (its document, scripts, style sheets and data).
async function firstPhoto(browser, url, viewport) {
  const page = await openPage(browser, null, viewport);
  await page.setCacheEnabled(false);
  await page.evaluateOnNewDocument(watchFirstPhoto);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.__firstPhoto > 0, { timeout: 60000 });
  const result = await page.evaluate(() => {
    const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    const own = ['navigation', 'script', 'link', 'css', 'fetch', 'xmlhttprequest'];
    let before = 0, weight = 0;
    for (const entry of entries) {
      const bytes = entry.transferSize || entry.encodedBodySize || 0;
      if (entry.responseEnd <= window.__firstPhoto) before += bytes;
      if (own.includes(entry.initiatorType) || entry.entryType === 'navigation') weight += entry.encodedBodySize || 0;
    }
    return { time: window.__firstPhoto, before, weight };
  });
  await page.close();
  return result;
}

// Frames drawn in five seconds of motion; `move` runs in the page to start it.
async function framesPerSecond(browser, url, move) {
  const page = await openPage(browser, url, DESKTOP);
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const fps = await page.evaluate((moveSource) => new Promise((resolve) => {
    new Function(moveSource)();
    let frames = 0;
    const start = performance.now();
    function tick(now) {
      ++frames;
      if (now - start < 5000) requestAnimationFrame(tick);
      else resolve(frames / ((now - start) / 1000));
    }
    requestAnimationFrame(tick);
  }), move);
  const problems = page.problems;
  await page.close();
  if (problems.length) console.error(`${url}: ${problems.join('\n')}`);
  return fps;
}

async function lighthouseScores(browser, url) {
  const { default: lighthouse } = await import('lighthouse');
  const port = Number(new URL(browser.wsEndpoint()).port);
  const { lhr } = await lighthouse(url, { port, logLevel: 'error', output: 'json',
    onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'] });
  return ['performance', 'accessibility', 'best-practices', 'seo'].map((name) => Math.round(lhr.categories[name].score * 100));
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const pad = (value, width) => String(value).padStart(width);

async function main(photos) {
  const space = workspace();
  const browser = await launch(['--remote-debugging-port=0']);
  let server;
  try {
    const started = Date.now();
    const gallery = publishGallery(space, enlargedProject(space.folder, photos));
    console.log(`published ${photos.length} photos as a web gallery in ${((Date.now() - started) / 1000).toFixed(1)} s`);
    const pages = [...writeTemplatePages(gallery), writeFloor(gallery), writePhotoSwipe(gallery)];
    server = await serve(gallery.folder);

    // The pages take turns in every round, so that a busy moment of the machine falls on all alike.
    const rows = pages.map(() => ({ lighthouse: [], fps: [], first: [] }));
    for (let round = 0; round < LIGHTHOUSE_RUNS; ++round)
      for (const [i, page] of pages.entries()) rows[i].lighthouse.push(await lighthouseScores(browser, server.url(page.file)));
    for (let round = 0; round < FPS_RUNS; ++round)
      for (const [i, page] of pages.entries()) rows[i].fps.push(await framesPerSecond(browser, server.url(page.file), page.move));
    for (let round = 0; round < FIRST_PHOTO_RUNS; ++round)
      for (const [i, page] of pages.entries()) rows[i].first.push(await firstPhoto(browser, server.url(page.file), PHONE));

    console.log(`web gallery of ${photos.length} photos in headless Chromium without a GPU, served over loopback; ` +
      `medians of ${LIGHTHOUSE_RUNS} Lighthouse runs (phone), ${FPS_RUNS} of frames, ${FIRST_PHOTO_RUNS} of first photos`);
    console.log('page                       perf  a11y  best   seo    fps  KB before 1st photo (phone)  1st photo ms');
    for (const [i, page] of pages.entries()) {
      const row = rows[i];
      const score = (k) => median(row.lighthouse.map((s) => s[k]));
      console.log(`${page.name.padEnd(26)} ${pad(score(0), 4)}  ${pad(score(1), 4)}  ${pad(score(2), 4)}  ${pad(score(3), 4)}` +
        `  ${pad(median(row.fps).toFixed(1), 5)}  ${pad((median(row.first.map((r) => r.before)) / 1024).toFixed(0), 9)}` +
        `                    ${pad(median(row.first.map((r) => r.time)).toFixed(0), 6)}`);
    }
    // The default template beside the floor on a desktop window, as before.
    const desktop = { gallery: [], floor: [] };
    for (let round = 0; round < FIRST_PHOTO_RUNS; ++round) {
      desktop.gallery.push(await firstPhoto(browser, server.url(pages[0].file), DESKTOP));
      desktop.floor.push(await firstPhoto(browser, server.url('floor.html'), DESKTOP));
    }
    const g = median(desktop.gallery.map((r) => r.time)), f = median(desktop.floor.map((r) => r.time));
    console.log(`desktop ${DESKTOP.width}x${DESKTOP.height}, Photo Wall beside the floor: first photo ${g.toFixed(0)} ms vs ` +
      `${f.toFixed(0)} ms (ratio ${(g / f).toFixed(2)}, goal at most 1.5); page weight ` +
      `${(desktop.gallery[0].weight / 1024).toFixed(1)} KB vs ${(desktop.floor[0].weight / 1024).toFixed(1)} KB (goal under 100 KB)`);
  } finally {
    if (server) server.close();
    await browser.close();
    space.remove();
  }
}

// The one-file gallery's step (single.js) measures with the same tools.
const RUNS = FIRST_PHOTO_RUNS;
module.exports = { enlargedProject, firstPhoto, median, RUNS };

if (require.main === module) {
  main(process.argv.slice(quick ? 3 : 2)).catch((error) => {
    console.error(error);
    process.exit(1);
  });
}
