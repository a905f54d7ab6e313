// Reads a gallery published as a movie: the player movie (plain "FWS" or zlib-compressed "CWS"),
// the "*****" marker, the project XML block and the data pack block, each block a 4-byte
// big-endian length and its data. The result has the shape of a web gallery's data, with every
// file named in `files` as a slice of the movie's bytes.
(function (root, factory) {
  var api = factory();
  if (typeof module === 'object' && module.exports) module.exports = api;
  else (root.Lumivue = root.Lumivue || {}).Movie = api;
})(this, function () {
  'use strict';

  var MESSAGES = {
    empty: 'This file is empty.',
    foreign: 'This file is not a gallery published by Lumivue.',
    truncated: 'This gallery file is incomplete: it ends before its data does. Copy or download it again.',
    player: 'This gallery file is damaged: its player movie cannot be read.',
    xml: 'This gallery file is damaged: its photo list cannot be read.',
    photos: 'This gallery holds no photos that can be shown.',
    many: 'This gallery holds more photos than the player can show (at most 5,000).'
  };

  // Far above what a project holds; a list longer than this is no gallery anyone published.
  var MOST_PHOTOS = 5000;

  function MovieError(message) {
    var error = new Error(message);
    error.name = 'MovieError';
    return error;
  }

  function bigEndian32(bytes, at) {
    return ((bytes[at] << 24) >>> 0) + (bytes[at + 1] << 16) + (bytes[at + 2] << 8) + bytes[at + 3];
  }

  function littleEndian32(bytes, at) {
    return ((bytes[at + 3] << 24) >>> 0) + (bytes[at + 2] << 16) + (bytes[at + 1] << 8) + bytes[at];
  }

  function startsWith(bytes, at, ascii) {
    if (at + ascii.length > bytes.length) return false;
    for (var i = 0; i < ascii.length; ++i)
      if (bytes[at + i] !== ascii.charCodeAt(i)) return false;
    return true;
  }

  function isMarker(bytes, at) {
    return startsWith(bytes, at, '*****');
  }

  function looksLikeXml(bytes, at) {
    if (startsWith(bytes, at, '\xEF\xBB\xBF')) at += 3;
    return startsWith(bytes, at, '<?xml') || startsWith(bytes, at, '<Plexo');
  }

  // Where the gallery's blocks begin after a marker at `at`: { xml, pack } ranges, or a reason it fails.
  function blocksAfter(bytes, at) {
    var xmlAt = at + 5 + 4;
    if (xmlAt > bytes.length) return { failure: 'truncated' };
    var xmlLength = bigEndian32(bytes, at + 5);
    if (!looksLikeXml(bytes, xmlAt)) return { failure: 'foreign' };
    var packLengthAt = xmlAt + xmlLength;
    if (packLengthAt + 4 > bytes.length) return { failure: 'truncated' };
    var packAt = packLengthAt + 4;
    var packLength = bigEndian32(bytes, packLengthAt);
    if (packAt + packLength > bytes.length) return { failure: 'truncated' };
    return { xml: [xmlAt, xmlLength], pack: [packAt, packLength] };
  }

  // Finds the end of the player movie. A plain movie's header gives its length; a compressed
  // movie's compressed length is written nowhere, so the first marker followed by well-formed
  // blocks is taken and the inflated player is checked against its header afterwards.
  function locateBlocks(bytes) {
    if (bytes.length === 0) throw MovieError(MESSAGES.empty);
    var signature = String.fromCharCode(bytes[0], bytes[1], bytes[2]);
    if (bytes.length < 8 || (signature !== 'FWS' && signature !== 'CWS')) throw MovieError(MESSAGES.foreign);
    var fileLength = littleEndian32(bytes, 4);
    if (signature === 'FWS') {
      if (fileLength > bytes.length) throw MovieError(MESSAGES.truncated);
      if (!isMarker(bytes, fileLength)) throw MovieError(fileLength + 5 > bytes.length ? MESSAGES.truncated : MESSAGES.foreign);
      var plain = blocksAfter(bytes, fileLength);
      if (plain.failure) throw MovieError(MESSAGES[plain.failure]);
      plain.player = [0, fileLength];
      return plain;
    }
    var failure = 'foreign';
    for (var at = 8; at + 5 <= bytes.length; ++at) {
      if (bytes[at] !== 0x2A || !isMarker(bytes, at)) continue;
      var found = blocksAfter(bytes, at);
      if (!found.failure) {
        found.player = [0, at];
        found.compressedPlayer = true;
        return found;
      }
      if (found.failure === 'truncated') failure = 'truncated';
    }
    throw MovieError(MESSAGES[failure]);
  }

  // zlib inflation through the platform's own DecompressionStream (browsers, node 18 and later).
  function inflate(bytes) {
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
    return new Response(stream).arrayBuffer().then(function (buffer) { return new Uint8Array(buffer); });
  }

  function checkCompressedPlayer(bytes, end, inflater) {
    var expected = littleEndian32(bytes, 4) - 8;
    return Promise.resolve()
      .then(function () { return inflater(bytes.subarray(8, end)); })
      .then(function (body) {
        if (body.length !== expected) throw MovieError(MESSAGES.player);
      }, function () {
        throw MovieError(MESSAGES.player);
      });
  }

  // ---- XML --------------------------------------------------------------------------------------

  var ENTITIES = { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" };

  function decodeEntities(value) {
    return value.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|lt|gt|amp|quot|apos);/g, function (all, name) {
      if (name.charAt(0) !== '#') return ENTITIES[name];
      var code = name.charAt(1) === 'x' ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
      return code > 0 && code <= 0x10FFFF ? String.fromCodePoint(code) : '';
    });
  }

  // A small reader for the project document: elements, text, CDATA; declarations, comments and
  // processing instructions are skipped. Returns the root { name, children, text }. It reads each
  // character a bounded number of times, so a crafted document costs time in proportion to its
  // length; anything that is not well-formed markup is refused.
  function parseXml(source) {
    var root = { name: '', children: [], text: '' };
    var stack = [root];
    var at = 0;
    var length = source.length;

    function fail() {
      throw MovieError(MESSAGES.xml);
    }
    function endOf(terminator, from) {
      var found = source.indexOf(terminator, from);
      if (found < 0) fail();
      return found;
    }
    function isSpace(c) {
      return c === ' ' || c === '\t' || c === '\n' || c === '\r';
    }
    function skipSpace() {
      var from = at;
      while (at < length && isSpace(source.charAt(at))) ++at;
      return at > from;
    }
    // A tag or attribute name: up to a space, '=', '/', '>' or a quote; never empty, never a '<'.
    function name() {
      var from = at;
      for (var c = source.charAt(at); at < length && !isSpace(c) && '=/>"\'<'.indexOf(c) < 0; c = source.charAt(++at));
      if (at === from) fail();
      return source.slice(from, at);
    }
    function startTag(current) {
      var element = { name: name(), children: [], text: '' };
      for (;;) {
        var spaced = skipSpace();
        var c = source.charAt(at);
        if (c === '>' || (c === '/' && source.charAt(at + 1) === '>')) break;
        if (!spaced) fail();
        name(); // attributes are not used
        skipSpace();
        if (source.charAt(at) !== '=') fail();
        ++at;
        skipSpace();
        var quote = source.charAt(at);
        if (quote !== '"' && quote !== "'") fail();
        at = endOf(quote, at + 1) + 1;
      }
      current.children.push(element);
      if (source.charAt(at) === '/') at += 2;
      else {
        ++at;
        stack.push(element);
      }
    }

    while (at < length) {
      var current = stack[stack.length - 1];
      var open = source.indexOf('<', at);
      if (open < 0) open = length;
      current.text += decodeEntities(source.slice(at, open));
      if (open === length) break;
      if (source.startsWith('<!--', open)) {
        at = endOf('-->', open + 4) + 3;
      } else if (source.startsWith('<![CDATA[', open)) {
        var dataEnd = endOf(']]>', open + 9);
        current.text += source.slice(open + 9, dataEnd);
        at = dataEnd + 3;
      } else if (source.startsWith('<!', open)) {
        at = endOf('>', open + 2) + 1;
      } else if (source.startsWith('<?', open)) {
        at = endOf('?>', open + 2) + 2;
      } else if (source.charAt(open + 1) === '/') {
        at = open + 2;
        var closed = name();
        skipSpace();
        if (source.charAt(at) !== '>' || stack.length < 2 || current.name !== closed) fail();
        ++at;
        stack.pop();
      } else {
        at = open + 1;
        startTag(current);
      }
    }
    if (stack.length !== 1 || root.children.length !== 1) fail();
    return root.children[0];
  }

  function child(node, name) {
    if (!node) return null;
    for (var i = node.children.length - 1; i >= 0; --i)
      if (node.children[i].name === name) return node.children[i]; // a property named twice: the last wins
    return null;
  }

  function field(node, name) {
    var element = child(node, name);
    return element ? element.text : '';
  }

  function flag(node, name) {
    return field(node, name).trim().toLowerCase() === 'true';
  }

  function integer(node, name) {
    var value = parseInt(field(node, name).trim(), 10);
    return isFinite(value) ? value : 0;
  }

  // Cardinal values are stored as signed 32-bit numbers.
  function cardinal(node, name) {
    return integer(node, name) >>> 0;
  }

  function hexColour(value) {
    return '#' + ('00000' + ((value >>> 0) & 0xFFFFFF).toString(16)).slice(-6);
  }

  // ---- Files ------------------------------------------------------------------------------------

  // The data of the pack block at `offset`, or null when the block does not fit the pack.
  function packBlock(pack, offset, expectedLength) {
    if (!(offset >= 0) || offset + 4 > pack.length) return null;
    var length = bigEndian32(pack, offset);
    if (offset + 4 + length > pack.length || (expectedLength > 0 && length !== expectedLength)) return null;
    return pack.subarray(offset + 4, offset + 4 + length);
  }

  // A JPEG's pixel size from its frame header, or 0 × 0 when it has none.
  function jpegSize(bytes) {
    if (bytes[0] !== 0xFF || bytes[1] !== 0xD8) return { width: 0, height: 0 };
    var at = 2;
    while (at + 9 < bytes.length) {
      if (bytes[at] !== 0xFF) { ++at; continue; }
      var marker = bytes[at + 1];
      if (marker === 0xFF) { ++at; continue; }
      var length = (bytes[at + 2] << 8) + bytes[at + 3];
      if (marker >= 0xC0 && marker <= 0xCF && marker !== 0xC4 && marker !== 0xC8 && marker !== 0xCC)
        return { width: (bytes[at + 7] << 8) + bytes[at + 8], height: (bytes[at + 5] << 8) + bytes[at + 6] };
      at += 2 + length;
    }
    return { width: 0, height: 0 };
  }

  function number4(index) {
    return ('000' + (index + 1)).slice(-4);
  }

  // The gallery data and its files from the project document and the data pack.
  function galleryFromProject(project, pack, title) {
    if (project.name.toLowerCase() !== 'plexo') throw MovieError(MESSAGES.foreign);
    var files = {};
    var template = child(project, 'Template');
    var seting = child(project, 'Seting');
    var images = child(project, 'Images');

    // The picture is packed right after the template movie. A publish that found no picture to
    // pack leaves an earlier publish's offsets behind, which may now point at a photo.
    var background = null;
    var pictureAt = cardinal(template, 'ImgOffset');
    if (flag(template, 'UseBgImage') && pictureAt === cardinal(template, 'MD5O') + 4 + cardinal(template, 'CRTS')) {
      var picture = packBlock(pack, pictureAt, cardinal(template, 'ImgSize'));
      if (picture && picture.length) {
        background = 'background.jpg';
        files[background] = picture;
      }
    }
    var musicSource = null;
    if (flag(seting, 'UseMusic')) {
      var music = packBlock(pack, integer(seting, 'MD5O'), integer(seting, 'CRTS'));
      if (music && music.length) {
        musicSource = 'music.mp3';
        files[musicSource] = music;
      }
    }
    var photos = [];
    if (images && images.children.length > MOST_PHOTOS) throw MovieError(MESSAGES.many);
    (images ? images.children : []).forEach(function (image) {
      var data = packBlock(pack, integer(image, 'MD5O'), integer(image, 'CRTS'));
      if (!data || !data.length) return;
      var name = 'photos/' + number4(photos.length) + '.jpg';
      files[name] = data;
      var size = jpegSize(data);
      photos.push({
        src: name, thumb: name, width: size.width, height: size.height,
        caption: field(image, 'Caption'), description: field(image, 'Description'),
        url: field(image, 'URL'), urlType: field(image, 'URLType').trim() === 'st_current' ? 'st_current' : 'st_new'
      });
    });
    if (!photos.length) throw MovieError(MESSAGES.photos);

    var dragType = field(template, 'DragType').trim();
    return {
      gallery: {
        format: 'lumivue-gallery',
        version: 1,
        title: title || 'Gallery',
        stage: { width: integer(seting, 'Width'), height: integer(seting, 'Height') },
        template: {
          id: integer(template, 'TemplateID'),
          useFrame: flag(template, 'UseFrame'),
          bgColor: hexColour(integer(template, 'BgColor')),
          background: background,
          useLight: flag(template, 'UseLight'),
          useFill: flag(template, 'UseFill'),
          autoPlay: flag(template, 'AutoPlay'),
          autoDelay: integer(template, 'AutoDelay'),
          autoLoop: flag(template, 'AutoLoop'),
          fullPlay: flag(template, 'FullPlay'),
          dragType: dragType
        },
        music: { src: musicSource, loop: child(seting, 'MusicLoop') ? flag(seting, 'MusicLoop') : true },
        photos: photos
      },
      files: files
    };
  }

  // Reads a published movie (a Uint8Array). Resolves to { gallery, files } or rejects with a
  // MovieError whose message is meant for the viewer. `options.title` names the gallery;
  // `options.inflate` replaces the platform's zlib inflation (tests).
  function readMovie(bytes, options) {
    options = options || {};
    return Promise.resolve().then(function () {
      var blocks = locateBlocks(bytes);
      var checked = blocks.compressedPlayer
        ? checkCompressedPlayer(bytes, blocks.player[1], options.inflate || inflate)
        : Promise.resolve();
      return checked.then(function () {
        var xmlBytes = bytes.subarray(blocks.xml[0], blocks.xml[0] + blocks.xml[1]);
        var xmlText;
        try {
          xmlText = new TextDecoder('utf-8', { fatal: true }).decode(xmlBytes);
        } catch (error) {
          throw MovieError(MESSAGES.xml);
        }
        var pack = bytes.subarray(blocks.pack[0], blocks.pack[0] + blocks.pack[1]);
        return galleryFromProject(parseXml(xmlText.replace(/^\uFEFF/, '')), pack, options.title);
      });
    });
  }

  // The first photo of a movie of which only the first `length` bytes have arrived, to show while
  // the rest comes: its bytes, or null while they are not all there (or the head is no gallery's;
  // reading the whole movie tells why). `state` is an object kept between calls, so that the
  // photo list is read once.
  function firstPhoto(bytes, length, state) {
    if (!state.block) {
      if (state.failed || length < 8) return null;
      var head = bytes.subarray(0, length);
      var at = -1;
      if (startsWith(head, 0, 'FWS')) {
        at = littleEndian32(head, 4);
        if (at + 18 > length) return null;
        if (!isMarker(head, at)) state.failed = true;
      } else if (startsWith(head, 0, 'CWS')) {
        // the first marker followed by a project: likely the end of the player (reading the whole
        // movie checks it); the scan goes on from where the last call stopped
        for (at = state.scanned || 8; at + 18 <= length && !(isMarker(head, at) && looksLikeXml(head, at + 9)); ++at);
        state.scanned = at;
        if (at + 18 > length) return null;
      } else {
        state.failed = true;
      }
      if (state.failed) return null;
      var xmlAt = at + 9;
      var xmlEnd = xmlAt + bigEndian32(head, at + 5);
      if (xmlEnd + 4 > length) return null;
      try {
        var project = parseXml(new TextDecoder('utf-8', { fatal: true }).decode(head.subarray(xmlAt, xmlEnd)).replace(/^\uFEFF/, ''));
        var image = child(project, 'Images');
        image = image && image.children[0];
        var size = image ? integer(image, 'CRTS') : 0;
        if (size <= 0) throw MovieError(MESSAGES.photos);
        state.block = [xmlEnd + 4 + integer(image, 'MD5O'), size];
      } catch (error) {
        state.failed = true;
        return null;
      }
    }
    var start = state.block[0], size = state.block[1];
    if (start + 4 + size > length || bigEndian32(bytes, start) !== size) return null;
    return bytes.subarray(start + 4, start + 4 + size);
  }

  var FILE_TYPES = { jpg: 'image/jpeg', mp3: 'audio/mpeg' };

  // The gallery of a read movie with its files as blob: addresses, for a browser to show.
  function withBlobAddresses(result) {
    var urls = {};
    Object.keys(result.files).forEach(function (name) {
      var type = FILE_TYPES[name.split('.').pop()] || 'application/octet-stream';
      urls[name] = URL.createObjectURL(new Blob([result.files[name]], { type: type }));
    });
    var gallery = result.gallery;
    gallery.photos.forEach(function (photo) {
      photo.src = urls[photo.src];
      photo.thumb = urls[photo.thumb];
    });
    if (gallery.template.background) gallery.template.background = urls[gallery.template.background];
    if (gallery.music.src) gallery.music.src = urls[gallery.music.src];
    return gallery;
  }

  return {
    MESSAGES: MESSAGES,
    readMovie: readMovie,
    withBlobAddresses: withBlobAddresses,
    firstPhoto: firstPhoto,
    parseXml: parseXml,
    jpegSize: jpegSize
  };
});
