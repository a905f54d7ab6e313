// Screenshots of the sample gallery in each of the six templates, taken in headless Chromium:
//   node tests/GalleryPlayer/screenshots.js docs/screenshots
// (after a build: the program folder's Pictavo publishes the sample project as a web gallery in each).
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { launch, openPage } = require('./support/browser.js');
const { workspace, sampleProject } = require('./support/publish.js');

const NAMES = ['photo-wall', 'cube', 'carousel', 'gallery-hall', 'simple-slides', 'mosaic'];

async function main(target) {
  fs.mkdirSync(target, { recursive: true });
  const space = workspace();
  const browser = await launch();
  try {
    for (const [id, name] of NAMES.entries()) {
      // The sample project in template `id`, published as a web gallery.
      const project = sampleProject(space.folder, 'sample', (text) => text.replace(/<TemplateID>\d+<\/TemplateID>/, `<TemplateID>${id}</TemplateID>`));
      const folder = space.publish(project, 'web', path.join(space.folder, name));
      const page = await openPage(browser, 'file://' + path.join(folder, 'index.html'), { width: 1280, height: 720 });
      await page.waitForSelector('.gallery.ready');
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('ArrowRight');
      await page.waitForFunction(() => [...document.querySelectorAll('.photo:not(.away):not([hidden]) img')].every((img) => img.complete && img.naturalWidth));
      await new Promise((resolve) => setTimeout(resolve, 1500));
      await page.screenshot({ path: path.join(target, `template-${name}.png`) });
      await page.close();
      console.log(`template-${name}.png`);
    }
  } finally {
    await browser.close();
    space.remove();
  }
}

main(process.argv[2] || 'docs/screenshots').catch((error) => {
  console.error(error);
  process.exit(1);
});
