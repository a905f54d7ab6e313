// Screenshots of the sample gallery, taken in headless Chromium:
//   node tests/GalleryPlayer/screenshots.js docs/screenshots
// (after a build: the program folder's Pictavo publishes the sample project as a web gallery in each
// template). Each template on a desktop (1280 × 800) and on a phone (390 × 844), and the large
// view zoomed in and with its index open.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { launch, openPage } = require('./support/browser.js');
const { workspace, sampleProject } = require('./support/publish.js');

const NAMES = ['photo-wall', 'cube', 'carousel', 'gallery-hall', 'simple-slides', 'mosaic'];
const DESKTOP = { width: 1280, height: 800 };
const PHONE = { width: 390, height: 844, isMobile: true, hasTouch: true };

const settle = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function shownPhotosLoaded(page) {
  await page.waitForFunction(() => [...document.querySelectorAll('.photo:not(.away):not([hidden]) img[src]')].every((img) => img.complete && img.naturalWidth));
}

async function main(target) {
  fs.mkdirSync(target, { recursive: true });
  const space = workspace();
  const browser = await launch();
  const shot = async (page, name) => {
    await page.screenshot({ path: path.join(target, name) });
    console.log(name);
  };
  try {
    const pages = [];
    for (const [id, name] of NAMES.entries()) {
      // The sample project in template `id`, published as a web gallery.
      const project = sampleProject(space.folder, 'sample', (text) => text.replace(/<TemplateID>\d+<\/TemplateID>/, `<TemplateID>${id}</TemplateID>`));
      const folder = space.publish(project, 'web', path.join(space.folder, name));
      pages.push('file://' + path.join(folder, 'index.html'));
      for (const [viewport, suffix] of [[DESKTOP, ''], [PHONE, '-phone']]) {
        const page = await openPage(browser, pages[id], viewport);
        await page.waitForSelector('.gallery.ready');
        await page.keyboard.press('ArrowRight');
        await page.keyboard.press('ArrowRight');
        await shownPhotosLoaded(page);
        await settle(1500);
        await shot(page, `template-${name}${suffix}.png`);
        await page.close();
      }
    }

    // The large view of the third photo, zoomed in by the wheel; then its index.
    const page = await openPage(browser, pages[4] + '#photo-3', DESKTOP);
    await page.waitForSelector('.gallery.ready');
    await page.waitForFunction(() => /\/photos\//.test(document.querySelector('.viewer-photo').src) && document.querySelector('.viewer-photo').complete);
    await page.mouse.move(700, 330);
    await page.mouse.wheel({ deltaY: -350 });
    await settle(1200);
    await shot(page, 'large-view-zoomed.png');
    await page.click('.viewer-index-button');
    await page.waitForFunction(() => [...document.querySelectorAll('.viewer-index img')].every((img) => img.complete && img.naturalWidth));
    await settle(300);
    await shot(page, 'large-view-index.png');
    await page.close();
  } finally {
    await browser.close();
    space.remove();
  }
}

main(process.argv[2] || 'docs/screenshots').catch((error) => {
  console.error(error);
  process.exit(1);
});
