// The movie reader on movies the program publishes: compressed and plain player, with and without
// background and music, captions with other scripts and markup; damaged and foreign files give
// the viewer's message instead of a gallery.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const Movie = require('../../GalleryPlayer/movie.js');
const { PROGRAM, workspace, sampleProject, writeTone, withMusic } = require('./support/publish.js');

const CAPTIONS = ['Beach at dawn', 'Dunes', 'Beach again', 'Harbour', 'Hills', 'Sunset'];
const ODD_CAPTION = 'Côte d’Azur — 東京 <b>bold</b> & "quoted" \u2028 </script>';
const M = Movie.MESSAGES;

let space;
const movies = {};

test.before(() => {
  space = workspace();
  const dir = space.folder;
  movies.sample = fs.readFileSync(space.publish(sampleProject(dir, 'sample'), 'swf', path.join(dir, 'sample.swf')));
  const tone = writeTone(path.join(dir, 'tone.wav'), 3);
  const odd = sampleProject(dir, 'odd', (text) => withMusic(text, tone, 3)
    .replace('<Caption>Dunes</Caption>', `<Caption>${ODD_CAPTION.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')}</Caption>`)
    .replace('<URLType>st_new</URLType>', '<URL>https://example.org/a?b=1&amp;c=2</URL><URLType>st_current</URLType>')
    .replace('<UseBgImage>True</UseBgImage>', '<UseBgImage>False</UseBgImage>')
    .replace('<MusicLoop>True</MusicLoop>', '<MusicLoop>False</MusicLoop>'));
  movies.music = fs.readFileSync(space.publish(odd, 'swf', path.join(dir, 'odd.swf')));
  movies.plain = plainPlayer(movies.music);
});

test.after(() => space && space.remove());

// The same movie with its player stored uncompressed ("FWS").
function plainPlayer(movie) {
  const marker = movie.indexOf('*****');
  const body = zlib.inflateSync(movie.subarray(8, marker));
  const header = Buffer.from(movie.subarray(0, 8));
  header.write('FWS', 0, 'latin1');
  header.writeUInt32LE(8 + body.length, 4);
  return Buffer.concat([header, body, movie.subarray(marker)]);
}

const read = (bytes, options) => Movie.readMovie(new Uint8Array(bytes), options);

function isJpeg(bytes) {
  return bytes[0] === 0xFF && bytes[1] === 0xD8 && bytes[bytes.length - 2] === 0xFF && bytes[bytes.length - 1] === 0xD9;
}

test('a published movie gives its photos, captions, options and background', async () => {
  const { gallery, files } = await read(movies.sample, { title: 'sample' });
  assert.equal(gallery.title, 'sample');
  assert.deepEqual(gallery.photos.map((p) => p.caption), CAPTIONS);
  assert.equal(gallery.photos[4].description, 'A walk inland <with> & without a map.');
  assert.deepEqual(gallery.stage, { width: 960, height: 540 });
  assert.deepEqual(gallery.template, { id: 0, useFrame: true, bgColor: '#102020', background: 'background.jpg', useLight: true,
    useFill: false, autoPlay: false, autoDelay: 5, autoLoop: false, fullPlay: false, dragType: 'st_Drag' });
  assert.deepEqual(gallery.music, { src: null, loop: true });
  for (const [i, photo] of gallery.photos.entries()) {
    assert.equal(photo.src, `photos/000${i + 1}.jpg`);
    assert.deepEqual([photo.width, photo.height], [720, 540], 'the published photo box');
    assert.ok(isJpeg(files[photo.src]), photo.src + ' is a whole JPEG');
  }
  assert.ok(isJpeg(files['background.jpg']));
  assert.equal((await read(movies.sample)).gallery.title, 'Gallery', 'no name known');
});

test('compressed and plain players read alike: music, links, captions with other scripts and markup', async () => {
  const compressed = await read(movies.music);
  const plain = await read(movies.plain);
  assert.deepEqual(plain.gallery, compressed.gallery);
  const { gallery, files } = compressed;
  assert.equal(gallery.photos[1].caption, ODD_CAPTION);
  assert.deepEqual([gallery.photos[0].url, gallery.photos[0].urlType], ['https://example.org/a?b=1&c=2', 'st_current']);
  assert.equal(gallery.template.background, null, 'no background picture chosen');
  assert.deepEqual(gallery.music, { src: 'music.mp3', loop: false });
  const mp3 = files['music.mp3'];
  assert.ok(mp3.length > 10000 && (String.fromCharCode(...mp3.subarray(0, 3)) === 'ID3' || (mp3[0] === 0xFF && (mp3[1] & 0xE0) === 0xE0)),
    'an MP3 stream');
});

test('damaged and foreign files give a clear message', async () => {
  const sample = movies.sample;
  const marker = sample.indexOf('*****');
  const xmlLength = sample.readUInt32BE(marker + 5);
  const packAt = marker + 9 + xmlLength + 4;
  const flip = (bytes, at) => { const copy = Buffer.from(bytes); copy[at] ^= 0xFF; return copy; };
  const cases = [
    ['an empty file', Buffer.alloc(0), M.empty],
    ['a JPEG', fs.readFileSync(path.join(PROGRAM, 'Sample', 'background.jpeg')), M.foreign],
    ['a text file', Buffer.from('<html>hello</html>'), M.foreign],
    ['the player movie alone', fs.readFileSync(path.join(PROGRAM, 'libavformat-52.dll')), M.foreign],
    ['cut inside the player', sample.subarray(0, marker - 10), M.foreign],
    ['cut right after the marker', sample.subarray(0, marker + 7), M.truncated],
    ['cut inside the project', sample.subarray(0, marker + 200), M.truncated],
    ['cut inside the pack', sample.subarray(0, packAt + 5000), M.truncated],
    ['one byte short', sample.subarray(0, sample.length - 1), M.truncated],
    ['a plain player cut short', movies.plain.subarray(0, 100), M.truncated],
    ['a damaged compressed player', flip(sample, 40), M.player],
    ['a project that is not one', Buffer.from(sample.toString('latin1').replace(/Plexo/g, 'Other'), 'latin1'), M.foreign],
    ['broken project markup', Buffer.from(sample.toString('latin1').replace('</Images>', '</Imagez>'), 'latin1'), M.xml],
  ];
  for (const [name, bytes, message] of cases) {
    await assert.rejects(read(bytes), (error) => {
      assert.equal(error.name, 'MovieError', name);
      assert.equal(error.message, message, name);
      return true;
    });
  }
});

test('a background picture that was not packed is not taken from stale offsets', async () => {
  // A publish that finds no picture (neither its reduced copy nor the picture chosen, from which
  // the copy would be made again) keeps an earlier publish's offsets, which may point at a photo
  // now: right after the template (where the picture was) or anywhere else.
  const text = movies.sample.toString('latin1');
  const template = /<Template>[\s\S]*?<\/Template>/.exec(text)[0];
  const field = (xml, name) => Number(new RegExp(`<${name}>(\\d+)`).exec(xml)[1]);
  const afterTemplate = field(template, 'MD5O') + 4 + field(template, 'CRTS');
  const photos = [...text.matchAll(/<TImageObj>[\s\S]*?<\/TImageObj>/g)].map((m) => m[0]);
  const secondPhotoWithoutPicture = afterTemplate + 4 + field(photos[0], 'CRTS');
  for (const [offset, size] of [[afterTemplate, field(template, 'ImgSize')], [secondPhotoWithoutPicture, field(photos[1], 'CRTS')]]) {
    const project = sampleProject(space.folder, 'stale', (xml) => xml.replace('</Template>',
      `<BgImage>${path.join(space.folder, 'gone-too.jpeg')}</BgImage><ThumbImg>${path.join(space.folder, 'gone.jpeg')}</ThumbImg><ImgOffset>${offset}</ImgOffset><ImgSize>${size}</ImgSize></Template>`));
    const { gallery } = await read(fs.readFileSync(space.publish(project, 'swf', path.join(space.folder, 'stale.swf'))));
    assert.equal(gallery.template.background, null, `offset ${offset}, size ${size}`);
    assert.deepEqual(gallery.photos.map((p) => p.caption), CAPTIONS);
  }
});

test('a photo whose block is not where the project says is left out; none left is an error', async () => {
  const text = movies.sample.toString('latin1');
  // same-length edits keep the project block's length right
  const misplace = (photo) => photo.replace(/<MD5O>(\d+)/, (all, digits) => '<MD5O>' + '9'.repeat(digits.length));
  const first = text.replace(/<TImageObj>[\s\S]*?<\/TImageObj>/, misplace);
  const { gallery } = await read(Buffer.from(first, 'latin1'));
  assert.deepEqual(gallery.photos.map((p) => p.caption), CAPTIONS.slice(1));
  const none = text.replace(/<TImageObj>[\s\S]*?<\/TImageObj>/g, misplace);
  await assert.rejects(read(Buffer.from(none, 'latin1')), { message: M.photos });
});

// Mutants of the published movies: cut short, bytes flipped, the player's, the photo list's and
// the pack's lengths set wrong. Each reads to a gallery or to one of the viewer's messages, never
// to another error, and never hangs (the test's time limit). The generator is seeded so that a
// failure repeats; the failing mutant is named in the message.
function* mutants(name, movie, random) {
  const marker = movie.indexOf('*****');
  const xmlLengthAt = marker + 5;
  const packLengthAt = xmlLengthAt + 4 + movie.readUInt32BE(xmlLengthAt);
  const lengths = [0, 1, 4, 8, 0x7FFFFFFF, 0xFFFFFFFF];
  for (let i = 0; i < 60; ++i) {
    const at = Math.floor(random() * movie.length);
    yield [`${name} cut at ${at}`, movie.subarray(0, at)];
  }
  for (let i = 0; i < 120; ++i) {
    const copy = Buffer.from(movie);
    const flips = [];
    for (let n = 1 + Math.floor(random() * 8); n > 0; --n) {
      // Half the flips fall into the header and the block lengths, where the reader decides most.
      const at = random() < 0.5 ? Math.floor(random() * movie.length) : [0, 4, 5, 6, 7, xmlLengthAt + 3, packLengthAt + 3][n % 7];
      copy[at] ^= 1 << Math.floor(random() * 8);
      flips.push(at);
    }
    yield [`${name} with bytes flipped at ${flips}`, copy];
  }
  for (const [field, at, size] of [['movie length', 4, 'LE'], ['photo list length', xmlLengthAt, 'BE'], ['pack length', packLengthAt, 'BE']]) {
    const original = size === 'LE' ? movie.readUInt32LE(at) : movie.readUInt32BE(at);
    const wrong = lengths.concat([original - 1, original + 1, original + 5, original - 9, Math.floor(random() * movie.length)]);
    for (const value of wrong) {
      const copy = Buffer.from(movie);
      copy[`writeUInt32${size}`](value >>> 0, at);
      yield [`${name} with ${field} ${value >>> 0}`, copy];
    }
  }
}

test('mutated movies read to a gallery or a clear message, never to another error', { timeout: 120000 }, async () => {
  let seed = 23;
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const messages = new Set(Object.values(M));
  for (const [name, movie] of Object.entries(movies))
    for (const [what, bytes] of mutants(name, movie, random)) {
      try {
        await read(bytes);
      } catch (error) {
        assert.ok(error.name === 'MovieError' && messages.has(error.message), `${what}: ${error.stack}`);
      }
    }
});

// A movie with a plain player made by hand around the project document `xml` and the pack of
// `blocks` (each stored with its 4-byte length).
function handMadeMovie(xml, blocks = []) {
  const be32 = (n) => { const b = Buffer.alloc(4); b.writeUInt32BE(n); return b; };
  const player = Buffer.from('FWS\x0a\x10\x00\x00\x00' + 'p'.repeat(8), 'latin1');
  const project = Buffer.from(xml, 'utf8');
  const pack = Buffer.concat(blocks.flatMap((block) => [be32(block.length), block]));
  return Buffer.concat([player, Buffer.from('*****'), be32(project.length), project, be32(pack.length), pack]);
}

test('crafted photo lists are read in time proportional to their length', { timeout: 60000 }, async () => {
  // Each run once cost time in the square of its length: a 500 KB movie froze a tab for minutes.
  const run = 500000;
  const cases = [
    ['a run of <', '<'.repeat(run)],
    ['a run of </', '</'.repeat(run / 2)],
    ['a run of unclosed comments', '<!--'.repeat(run / 4)],
    ['a run of unclosed CDATA', '<![CDATA['.repeat(run / 9)],
    ['a run of unclosed declarations', '<!'.repeat(run / 2)],
    ['a run of unclosed instructions', '<?'.repeat(run / 2)],
    ['a run of tag names', '<a'.repeat(run / 2)],
    ['a run of attributes', '<a b="1"'.repeat(run / 8)],
    ['a run of unclosed attribute values', '<a b="'.repeat(run / 6)],
    ['a run of entities', '&#1'.repeat(run / 3)],
  ];
  for (const [name, filler] of cases) {
    const started = Date.now();
    await assert.rejects(read(handMadeMovie(`<Plexo><Images>${filler}</Images></Plexo>`)), { name: 'MovieError' }, name);
    assert.ok(Date.now() - started < 10000, `${name} took ${Date.now() - started} ms`);
  }
});

test('a photo list far longer than any project is refused with a message', { timeout: 60000 }, async () => {
  const photo = Buffer.from(fs.readFileSync(path.join(PROGRAM, 'Sample', 'background.jpeg')));
  const entry = `<TImageObj><MD5O>0</MD5O><CRTS>${photo.length}</CRTS><Caption>x</Caption></TImageObj>`;
  const project = (count) => `<?xml version="1.0"?><Plexo><Template><TemplateID>2</TemplateID></Template><Seting></Seting>` +
    `<Images>${entry.repeat(count)}</Images></Plexo>`;
  const { gallery } = await read(handMadeMovie(project(3), [photo]));
  assert.equal(gallery.photos.length, 3, 'a hand-made movie reads');
  await assert.rejects(read(handMadeMovie(project(100000), [photo])), { message: M.many });
});

test('the first photo is found in the head of a movie, before the rest has arrived', async () => {
  for (const [name, movie] of Object.entries(movies)) {
    const { gallery, files } = await read(movie);
    const first = files[gallery.photos[0].src];
    const end = movie.indexOf(Buffer.from(first)) + first.length;
    const state = {};
    for (const length of [0, 7, 100, end - 1]) assert.equal(Movie.firstPhoto(new Uint8Array(movie), length, state), null, `${name} cut at ${length}`);
    assert.deepEqual(Movie.firstPhoto(new Uint8Array(movie), end, state), first, name);
    assert.ok(end < movie.length * 0.6, `${name}: the photo is near the head`);
  }
  const state = {};
  assert.equal(Movie.firstPhoto(new Uint8Array(Buffer.from('<html>not a movie at all</html>')), 31, state), null);
  assert.equal(Movie.firstPhoto(new Uint8Array(Buffer.from('CWS\x0a\x10\x00\x00\x00*****\x00\x00\x00\x05<bad>')), 22, {}), null);
});
