// The scene: the gallery's photos placed in 3D by the template's layout, the template's scenery
// (decor, the painted hall, the spotlight) and the camera, drawn for a position along the scene.
// It draws what it is told and never moves by itself: the motion decides the position.
(function (Lumivue) {
  'use strict';

  var Layouts = Lumivue.Layouts;
  var element = Lumivue.Elements.element;

  // Painted scenery (the hall's floor, ceiling and walls) behind the photos.
  var SCENERY_COLOURS = { ceiling: '#2a2c30', floor: '#4e382a', wall: '#51493e', skirting: '#2b251f', plank: '#3a2a1f', light: '#e8e0c8' };

  function applyPlace(node, place) {
    node.style.width = place.w.toFixed(2) + 'px';
    node.style.height = place.h.toFixed(2) + 'px';
    node.style.marginLeft = (-place.w / 2).toFixed(2) + 'px';
    node.style.marginTop = (-place.h / 2).toFixed(2) + 'px';
    node.style.transform = Layouts.placeTransform(place);
  }

  // Builds the gallery's root element and the scene in it. `gallery` is the normalised gallery,
  // `calm` true where the viewer asks for reduced motion. The scene marks the photo of each
  // 'focus' event as the current one and the gallery as playing on 'playing'.
  function create(gallery, calm, events) {
    var t = gallery.template;
    var photos = gallery.photos;
    var count = photos.length;
    var aspects = photos.map(function (p) {
      return p.width > 0 && p.height > 0 ? p.width / p.height : 0;
    });
    // The scene is laid out for the window it has, portrait or landscape, in CSS pixels; it is
    // laid out anew when the window changes.
    var screenSize = { width: 0, height: 0 }; // set by fit() once the controls are in place
    var layout = Layouts.create(t.id, count, { width: Math.max(1, window.innerWidth), height: Math.max(1, window.innerHeight) }, aspects, calm);

    var root = element('div', 'gallery template-' + t.id + (t.useFrame ? ' framed' : '') + (calm ? ' calm' : ''), document.body);
    root.style.setProperty('--background', t.bgColor);
    var box = element('div', 'stage-box', root);
    element('div', 'backdrop', box);
    // absolute: a relative address in a custom property would be taken from the style sheet's folder
    if (t.background) root.style.setProperty('--picture', 'url("' + new URL(t.background, document.baseURI).href.replace(/"/g, '%22') + '")');
    box.tabIndex = 0;
    box.setAttribute('role', 'region');
    box.setAttribute('aria-roledescription', 'gallery');
    box.setAttribute('aria-label', gallery.title + ': ' + count + (count === 1 ? ' photo' : ' photos'));
    var scenery = layout.scenery ? element('canvas', 'scenery', box) : null;
    var stage = element('div', 'stage', box);
    var world = element('div', 'world', stage);
    var spotlight = t.useLight ? element('div', 'spotlight', box) : null;
    var spotlightAt = '';

    var decor = [];
    var figures = photos.map(function (photo, index) {
      var figure = element('figure', 'photo', world);
      figure.dataset.index = index;
      var image = element('img', '', figure);
      image.alt = photo.caption || 'Photo ' + (index + 1);
      image.draggable = false;
      image.decoding = 'async';
      if (layout.fit === 'cover') image.classList.add('cover');
      if (photo.caption) element('figcaption', '', figure).textContent = photo.caption;
      return figure;
    });
    var thumbnails = Lumivue.Loading.Thumbnails(figures, photos);
    var live = [];
    var current = -1;

    function placePhoto(index, position) {
      var place = layout.place(index, position);
      var figure = figures[index];
      figure.hidden = !place;
      if (!place) return;
      applyPlace(figure, place);
      // readable on a phone, yet never more than a sixth of the photo
      figure.style.fontSize = Math.min(place.h / 6, Math.max(13, place.h * 0.075)).toFixed(1) + 'px';
    }

    function placeAll(position) {
      for (var i = 0; i < count; ++i) placePhoto(i, position);
    }

    // Scenery that would reach behind the eye is left out: browsers draw such planes badly.
    function drawDecor(camera, position) {
      var parts = layout.decor(position);
      while (decor.length < parts.length) decor.push(element('div', 'decor', world));
      parts.forEach(function (part, i) {
        var node = decor[i];
        node.hidden = !Layouts.corners(part).every(function (corner) {
          return Layouts.project(corner, camera, layout.perspective, screenSize).ahead;
        });
        if (node.hidden) return;
        node.className = 'decor ' + part.name;
        applyPlace(node, part);
      });
    }

    function paintScenery(camera, position) {
      var ratio = Math.min(2, window.devicePixelRatio || 1);
      var context = scenery.getContext('2d');
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
      context.clearRect(0, 0, screenSize.width, screenSize.height);
      context.lineWidth = 2;
      layout.scenery(position).forEach(function (shape) {
        var points = Layouts.projectShape(shape.points, camera, layout.perspective, screenSize);
        if (points.length < 2) return;
        context.beginPath();
        points.forEach(function (point, i) { (i ? context.lineTo : context.moveTo).call(context, point.x, point.y); });
        if (points.length > 2 && shape.points.length > 2) {
          context.fillStyle = SCENERY_COLOURS[shape.name];
          context.fill();
        } else {
          context.strokeStyle = SCENERY_COLOURS[shape.name];
          context.stroke();
        }
      });
    }

    // The light's middle stays inside the window, where the light covers it all.
    function moveSpotlight(camera, position, focus) {
      var place = layout.place(focus, position);
      var seen = place && Layouts.project(place, camera, layout.perspective, screenSize);
      if (!seen || !seen.ahead) return;
      var x = Math.min(screenSize.width, Math.max(0, seen.x)) - screenSize.width;
      var y = Math.min(screenSize.height, Math.max(0, seen.y)) - screenSize.height;
      var at = 'translate(' + x.toFixed(0) + 'px,' + y.toFixed(0) + 'px)';
      if (at !== spotlightAt) spotlight.style.transform = spotlightAt = at;
    }

    // Draws the scene at `position` with the light (where the template has one) on `focus`.
    function draw(position, focus) {
      var camera = layout.camera(position);
      if (scenery) paintScenery(camera, position);
      world.style.transform = Layouts.cameraTransform(camera, layout.perspective);
      var nowLive = layout.live(position);
      live.concat(nowLive).forEach(function (index) { placePhoto(index, position); });
      live = nowLive;
      drawDecor(camera, position);
      if (spotlight) moveSpotlight(camera, position, focus);
      thumbnails.update({ layout: layout, camera: camera, position: position, focus: focus, size: screenSize });
    }

    // Lays the scene out for a stage of `size` CSS pixels, where it differs from the last one;
    // `positionFor(layout)` then says where along the new layout the scene stands. Draw after.
    function fit(size, positionFor) {
      if (size.width !== screenSize.width || size.height !== screenSize.height) {
        screenSize = size;
        layout = Layouts.create(t.id, count, screenSize, aspects, calm);
        placeAll(positionFor(layout));
      }
      if (scenery) {
        var ratio = Math.min(2, window.devicePixelRatio || 1);
        scenery.width = Math.round(screenSize.width * ratio);
        scenery.height = Math.round(screenSize.height * ratio);
        scenery.style.width = screenSize.width + 'px';
        scenery.style.height = screenSize.height + 'px';
      }
      stage.style.width = screenSize.width + 'px';
      stage.style.height = screenSize.height + 'px';
      stage.style.perspective = layout.perspective.toFixed(1) + 'px';
      if (spotlight) {
        spotlight.style.width = 2 * screenSize.width + 'px';
        spotlight.style.height = 2 * screenSize.height + 'px';
        spotlight.style.setProperty('--reach', Math.max(screenSize.width, screenSize.height).toFixed(0) + 'px');
      }
      thumbnails.invalidate();
    }

    events.on('focus', function (focus) {
      if (current >= 0) figures[current].classList.remove('current');
      figures[focus].classList.add('current');
      current = focus;
    });
    events.on('playing', function (playing) { root.classList.toggle('playing', playing); });

    return {
      root: root,
      box: box,
      layout: function () { return layout; },
      size: function () { return screenSize; },
      placeAll: placeAll,
      draw: draw,
      fit: fit,
      // The photo under an event's target, or -1.
      photoAt: function (target) {
        var photo = target.closest && target.closest('.photo');
        return photo ? Number(photo.dataset.index) : -1;
      },
      remove: function () {
        thumbnails.stop();
        root.remove();
      }
    };
  }

  Lumivue.Scene = { create: create };
})(window.Lumivue = window.Lumivue || {});
