// The one-file gallery beside the web gallery of the same 36 photos: the size of what is sent (the
// one .html against the whole folder) and the time to the first photo on screen, from file://, in
// headless Chromium, medians of runs taken in turns.
//   node bench/web/single.js PHOTO...   (run by bench/web/run, with the first 36 photos)
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const support = path.join(__dirname, '..', '..', 'tests', 'GalleryPlayer', 'support');
const { launch } = require(path.join(support, 'browser.js'));
const { workspace } = require(path.join(support, 'publish.js'));
const { enlargedProject, firstPhoto, median, RUNS } = require('./bench.js');

function folderSize(folder) {
  return fs.readdirSync(folder, { withFileTypes: true }).reduce((sum, entry) => {
    const full = path.join(folder, entry.name);
    return sum + (entry.isDirectory() ? folderSize(full) : fs.statSync(full).size);
  }, 0);
}

async function main(photos) {
  const space = workspace();
  const browser = await launch();
  try {
    const project = enlargedProject(space.folder, photos);
    const single = space.publish(project, 'single', path.join(space.folder, 'gallery.html'));
    const web = space.publish(project, 'web', path.join(space.folder, 'web'));
    const pages = { single: 'file://' + single, web: 'file://' + path.join(web, 'index.html') };
    const times = { single: [], web: [] };
    for (let i = 0; i < RUNS; ++i)
      for (const name of ['single', 'web']) times[name].push((await firstPhoto(browser, pages[name])).time);
    const size = { single: fs.statSync(single).size, web: folderSize(web) };
    const first = { single: median(times.single), web: median(times.web) };
    const mb = (bytes) => (bytes / 1e6).toFixed(2).padStart(7) + ' MB';
    console.log(`one-file gallery of ${photos.length} photos beside the web gallery, headless Chromium from file://, medians of ${RUNS}`);
    console.log('                         one file       web gallery');
    console.log(`size sent              ${mb(size.single)}  ${mb(size.web)}   ratio ${(size.single / size.web).toFixed(2)} (goal: one file under 10 MB)`);
    console.log(`first photo on screen  ${first.single.toFixed(0).padStart(7)} ms  ${first.web.toFixed(0).padStart(7)} ms   ratio ${(first.single / first.web).toFixed(2)}`);
  } finally {
    await browser.close();
    space.remove();
  }
}

main(process.argv.slice(2)).catch((error) => {
  console.error(error);
  process.exit(1);
});
