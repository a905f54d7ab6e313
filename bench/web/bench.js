// Measures a 200-photo web gallery in headless Chromium beside the floor: a plain page showing the
// same thumbnails as <img loading="lazy"> in a grid. Prints, for both, the time to the first photo
// on screen, the page's own weight (HTML, CSS, JavaScript, JSON) and the frames per second of five
// seconds of motion (the wall turning by itself; the grid scrolling).
//   node bench/web/bench.js PHOTO...   (run by bench/web/run)
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const support = path.join(__dirname, '..', '..', 'tests', 'GalleryPlayer', 'support');
const { launch, openPage } = require(path.join(support, 'browser.js'));
const { workspace, sampleProject } = require(path.join(support, 'publish.js'));

const RUNS = 15;
const VIEWPORT = { width: 1280, height: 720 };

function escapeXml(text) {
  return text.replace(/[<>&]/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;' })[c]);
}

// The sample project with its photos replaced by `photos` (captions and descriptions of the
// sample's own, in turn), scrolling automatically.
function enlargedProject(folder, photos) {
  return sampleProject(folder, 'gallery200', (text) => {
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

// The web gallery as the program publishes it.
function publishGallery(space, project) {
  const folder = path.join(space.folder, 'web');
  space.publish(project, 'web', folder);
  return path.join(folder, 'index.html');
}

function writeFloor(galleryPage) {
  const folder = path.dirname(galleryPage);
  const thumbs = fs.readdirSync(path.join(folder, 'thumbs')).sort();
  const page = path.join(folder, 'floor.html');
  fs.writeFileSync(page, '<!DOCTYPE html><html><head><meta charset="utf-8"><title>floor</title><style>' +
    'body{margin:0;background:#101820;display:grid;grid-template-columns:repeat(auto-fill,minmax(240px,1fr));gap:8px}' +
    'img{width:100%;aspect-ratio:4/3;object-fit:cover;display:block}</style></head><body>' +
    thumbs.map((name) => `<img loading="lazy" src="thumbs/${name}" alt="">`).join('') + '</body></html>');
  return page;
}

// Before anything of the page runs: a watcher that notes the first frame in which a loaded photo
// stands in the window.
function watchFirstPhoto() {
  window.__firstPhoto = 0;
  function look() {
    for (const image of document.images) {
      if (!image.complete || !image.naturalWidth) continue;
      const box = image.getBoundingClientRect();
      const style = getComputedStyle(image);
      if (box.right > 0 && box.bottom > 0 && box.left < innerWidth && box.top < innerHeight && style.visibility !== 'hidden') {
        window.__firstPhoto = performance.now();
        return;
      }
    }
    requestAnimationFrame(look);
  }
  requestAnimationFrame(look);
}

async function firstPhoto(browser, url) {
  const page = await openPage(browser, null, VIEWPORT);
  await page.evaluateOnNewDocument(watchFirstPhoto);
  const files = new Set();
  page.on('request', (request) => {
    const url = new URL(request.url());
    // A page that carries its files as data: addresses weighs what its own file weighs.
    if (url.protocol === 'file:' && ['document', 'script', 'stylesheet'].includes(request.resourceType())) files.add(url.pathname);
  });
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.__firstPhoto > 0, { timeout: 30000 });
  const time = await page.evaluate(() => window.__firstPhoto);
  await page.close();
  return { time, weight: [...files].reduce((sum, file) => sum + fs.statSync(decodeURIComponent(file)).size, 0) };
}

// Frames drawn in five seconds of motion; `move` runs in the page to start it.
async function framesPerSecond(browser, url, move) {
  const page = await openPage(browser, url, VIEWPORT);
  await new Promise((resolve) => setTimeout(resolve, 1000));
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
  if (problems.length) throw new Error(problems.join('\n'));
  return fps;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main(photos) {
  const space = workspace();
  const browser = await launch();
  try {
    const started = Date.now();
    const gallery = await publishGallery(space, enlargedProject(space.folder, photos));
    const floor = writeFloor(gallery);
    console.log(`published ${photos.length} photos in ${((Date.now() - started) / 1000).toFixed(1)} s`);
    const pages = [
      ['gallery', gallery, ''],
      ['floor', floor, 'let y = 0; (function scroll() { window.scrollTo(0, y += 4); requestAnimationFrame(scroll); })();'],
    ];
    // The two pages take turns, so that a busy moment of the machine falls on both alike.
    const runs = { gallery: [], floor: [] };
    for (let i = 0; i < RUNS; ++i)
      for (const [name, page] of pages) runs[name].push(await firstPhoto(browser, 'file://' + page));
    const results = {};
    for (const [name, page, move] of pages) {
      const fps = [];
      for (let i = 0; i < 3; ++i) fps.push(await framesPerSecond(browser, 'file://' + page, move));
      results[name] = { first: median(runs[name].map((r) => r.time)), weight: runs[name][0].weight, fps: median(fps) };
    }
    const { gallery: g, floor: f } = results;
    console.log(`web gallery of ${photos.length} photos (Photo Wall) in headless Chromium, ${VIEWPORT.width}x${VIEWPORT.height}, medians`);
    console.log('                         gallery     floor (plain <img loading="lazy"> grid)');
    console.log(`first photo on screen   ${g.first.toFixed(0).padStart(6)} ms  ${f.first.toFixed(0).padStart(6)} ms   ratio ${(g.first / f.first).toFixed(2)} (goal at most 1.5)`);
    console.log(`page weight             ${(g.weight / 1024).toFixed(1).padStart(6)} KB  ${(f.weight / 1024).toFixed(1).padStart(6)} KB   (goal under 100 KB)`);
    console.log(`frames per second       ${g.fps.toFixed(1).padStart(9)}  ${f.fps.toFixed(1).padStart(9)}   (goal at least 50)`);
  } finally {
    await browser.close();
    space.remove();
  }
}

// The one-file gallery's step (single.js) measures with the same tools.
module.exports = { enlargedProject, firstPhoto, median, RUNS };

if (require.main === module) {
  main(process.argv.slice(2)).catch((error) => {
    console.error(error);
    process.exit(1);
  });
}
