// The gallery the player shows: the page's data block (or what the movie reader made of a
// published movie) checked and completed, so the rest of the player can trust every field.
(function (root, factory) {
  var api = factory();
  if (typeof module === 'object' && module.exports) module.exports = api;
  else (root.Lumivue = root.Lumivue || {}).Gallery = api;
})(this, function () {
  'use strict';

  var TEMPLATE_NAMES = ['Photo Wall', 'Cube', 'Carousel', 'Gallery Hall', 'Simple Slides', 'Mosaic'];
  var DRAG_TYPES = ['st_Auto', 'st_Drag', 'st_Influence'];
  var NOT_A_GALLERY = 'This page holds no Lumivue gallery.';

  function GalleryError(message) {
    var error = new Error(message);
    error.name = 'GalleryError';
    return error;
  }

  function text(value) {
    return typeof value === 'string' ? value : value == null ? '' : String(value);
  }

  function whole(value, fallback, low, high) {
    var number = Math.round(Number(value));
    if (!isFinite(number)) return fallback;
    return Math.min(high, Math.max(low, number));
  }

  function colour(value) {
    return /^#[0-9a-fA-F]{6}$/.test(value) ? value.toLowerCase() : '#000000';
  }

  // Links come from the user's own project, yet a page must never run a script from one:
  // only web and mail addresses open; a bare host name is taken as a web address.
  function safeLink(value) {
    var link = text(value).trim();
    if (!link) return '';
    var scheme = /^([a-zA-Z][a-zA-Z0-9+.-]*):/.exec(link);
    if (!scheme) return /^[\w-]+(\.[\w-]+)+/.test(link) ? 'http://' + link : '';
    return /^(https?|mailto|ftp)$/i.test(scheme[1]) ? link : '';
  }

  // A file reference of the gallery: a path below the page or a blob: address the movie reader made.
  function safeSource(value) {
    var source = text(value);
    if (/^blob:/.test(source)) return source;
    if (!source || /^[a-zA-Z][a-zA-Z0-9+.-]*:/.test(source) || source.charAt(0) === '/') return '';
    return source;
  }

  // The published sizes of a photo, smallest first; sizes without a usable file or size are left out.
  function normaliseSizes(raw) {
    if (!Array.isArray(raw)) return [];
    return raw.map(function (size) {
      size = size && typeof size === 'object' ? size : {};
      return { src: safeSource(size.src), width: whole(size.width, 0, 0, 100000), height: whole(size.height, 0, 0, 100000) };
    }).filter(function (size) {
      return size.src && size.width > 0 && size.height > 0;
    }).sort(function (a, b) { return a.width - b.width; });
  }

  var DETAIL_FIELDS = ['taken', 'camera', 'lens', 'exposure'];

  // The shooting details the author chose to publish; null when there are none.
  function normaliseDetails(raw) {
    if (!raw || typeof raw !== 'object') return null;
    var details = {};
    DETAIL_FIELDS.forEach(function (name) {
      var value = text(raw[name]).trim();
      if (value) details[name] = value;
    });
    return Object.keys(details).length ? details : null;
  }

  function normalisePhoto(raw) {
    raw = raw && typeof raw === 'object' ? raw : {};
    var src = safeSource(raw.src);
    return {
      src: src,
      sizes: normaliseSizes(raw.sizes),
      details: normaliseDetails(raw.details),
      download: safeSource(raw.download),
      thumb: safeSource(raw.thumb) || src,
      width: whole(raw.width, 0, 0, 100000),
      height: whole(raw.height, 0, 0, 100000),
      caption: text(raw.caption),
      description: text(raw.description),
      url: safeLink(raw.url),
      urlType: raw.urlType === 'st_current' ? 'st_current' : 'st_new'
    };
  }

  // Checks and completes gallery data (the page's JSON block, parsed). Throws a GalleryError with
  // a message for the viewer when the data is not a gallery at all.
  function normalise(raw) {
    if (!raw || typeof raw !== 'object' || raw.format !== 'lumivue-gallery' || !Array.isArray(raw.photos))
      throw GalleryError(NOT_A_GALLERY);
    if (Math.floor(Number(raw.version)) !== 1)
      throw GalleryError('This gallery was made by a newer Lumivue; this player cannot show it.');
    var template = raw.template && typeof raw.template === 'object' ? raw.template : {};
    var stage = raw.stage && typeof raw.stage === 'object' ? raw.stage : {};
    var music = raw.music && typeof raw.music === 'object' ? raw.music : {};
    var id = Number(template.id);
    var width = stage.width > 0 ? whole(stage.width, 960, 16, 8192) : 960;
    var height = stage.height > 0 ? whole(stage.height, 540, 16, 8192) : 540;
    // A stage thinner than 1:4 either way is no sensible scene; keep its width and fix the height.
    height = Math.min(Math.max(height, Math.round(width / 4)), width * 4);
    return {
      title: text(raw.title).trim() || 'Gallery',
      description: text(raw.description).trim(),
      stage: { width: width, height: height },
      template: {
        id: id >= 0 && id < TEMPLATE_NAMES.length && Math.floor(id) === id ? id : 0,
        useFrame: template.useFrame === true,
        bgColor: colour(template.bgColor),
        background: safeSource(template.background) || null,
        useLight: template.useLight === true,
        useFill: template.useFill === true,
        autoPlay: template.autoPlay === true,
        autoDelay: whole(template.autoDelay, 5, 1, 3600),
        autoLoop: template.autoLoop === true,
        fullPlay: template.fullPlay === true,
        dragType: DRAG_TYPES.indexOf(template.dragType) >= 0 ? template.dragType : 'st_Drag'
      },
      music: { src: safeSource(music.src) || null, loop: music.loop !== false },
      photos: raw.photos.map(normalisePhoto).filter(function (photo) { return photo.src; })
    };
  }

  // The file of `photo` to show in a box of `boxWidth` × `boxHeight` CSS pixels on a screen of
  // `pixelRatio` device pixels per CSS pixel: the smallest published size that fills the box's
  // device pixels (the photo keeps its proportions inside the box), else the largest. A photo
  // without sizes has its one file.
  function chooseSource(photo, boxWidth, boxHeight, pixelRatio) {
    var sizes = photo.sizes || [];
    if (!sizes.length) return photo.src;
    var largest = sizes[sizes.length - 1];
    var aspect = largest.width / largest.height;
    var shownWidth = Math.min(boxWidth, boxHeight * aspect) * (pixelRatio > 0 ? pixelRatio : 1);
    for (var i = 0; i < sizes.length; ++i)
      if (sizes[i].width >= shownWidth - 1) return sizes[i].src;
    return largest.src;
  }

  // Reads the gallery from the page's data block; null when the block was never filled in (the
  // player's own page, which offers to open a published movie instead).
  function fromPageText(blockText) {
    var trimmed = text(blockText).trim();
    if (trimmed.charAt(0) !== '{') return null;
    var raw;
    try {
      raw = JSON.parse(trimmed);
    } catch (error) {
      throw GalleryError('This gallery page is damaged: its photo list cannot be read.');
    }
    return normalise(raw);
  }

  return {
    TEMPLATE_NAMES: TEMPLATE_NAMES,
    NOT_A_GALLERY: NOT_A_GALLERY,
    GalleryError: GalleryError,
    normalise: normalise,
    chooseSource: chooseSource,
    fromPageText: fromPageText,
    safeLink: safeLink
  };
});
