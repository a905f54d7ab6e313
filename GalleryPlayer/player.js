// The gallery player's page: shows the gallery of the page's data block, or, on the player's own
// page, opens a published movie dropped onto it or named by ?movie=.
(function () {
  'use strict';

  var Gallery = window.LumivueGallery;
  var Movie = window.LumivueMovie;
  var Layouts = window.LumivueLayouts;
  var Viewer = window.LumivueViewer;

  var ICONS = {
    previous: 'M15 5 8 12l7 7',
    next: 'M9 5l7 7-7 7',
    play: 'M8 5v14l11-7z',
    pause: 'M7 5h4v14H7zM13 5h4v14h-4z',
    soundOn: 'M4 9h4l5-4v14l-5-4H4zM16 8a5 5 0 0 1 0 8M18.5 5.5a8.5 8.5 0 0 1 0 13',
    soundOff: 'M4 9h4l5-4v14l-5-4H4zM16 9l6 6M22 9l-6 6',
    fullScreen: 'M4 9V4h5M20 9V4h-5M4 15v5h5M20 15v5h-5'
  };

  function element(tag, className, parent) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (parent) parent.appendChild(node);
    return node;
  }

  function setIcon(button, name) {
    button.innerHTML = '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="' + ICONS[name] + '"/></svg>';
  }

  function iconButton(parent, className, icon, label) {
    var button = element('button', 'control ' + className, parent);
    button.type = 'button';
    setIcon(button, icon);
    button.setAttribute('aria-label', label);
    button.title = label;
    return button;
  }

  function showMessage(text, parent) {
    var box = element('div', 'message', parent || document.body);
    box.setAttribute('role', 'alert');
    element('p', '', box).textContent = text;
    return box;
  }

  // ---- The player's own page: opening a published movie ----------------------------------------

  // Turns the reader's files into blob: addresses and the gallery into the player's model.
  function galleryFromMovie(result) {
    return Gallery.normalise(Movie.withBlobAddresses(result));
  }

  // The file name at the end of an address, decoded where it can be (a stray '%' stays as written).
  function fileName(address) {
    var last = address.split(/[?#]/)[0].split('/').pop() || '';
    try {
      return decodeURIComponent(last);
    } catch (error) {
      return last;
    }
  }

  // The whole body of a fetch response. Where the response gives its length, `progress` is told
  // after each piece the share read so far, the bytes and how many of them have arrived.
  function readAll(response, progress) {
    var total = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body || !total) return response.arrayBuffer();
    var reader = response.body.getReader();
    var bytes = new Uint8Array(total);
    var chunks = null; // the pieces, once more arrives than the length said
    var received = 0;
    function next() {
      return reader.read().then(function (step) {
        if (step.done) return chunks ? new Blob(chunks).arrayBuffer() : bytes.buffer.slice(0, received);
        if (!chunks && received + step.value.length > total) chunks = [bytes.subarray(0, received)];
        if (chunks) chunks.push(step.value);
        else bytes.set(step.value, received);
        received += step.value.length;
        progress(Math.min(0.99, received / total), chunks ? null : bytes, received);
        return next();
      });
    }
    return next();
  }

  function openerPage() {
    document.title = 'Lumivue gallery player';
    var plainPage = document.getElementById('gallery-page');
    if (plainPage) plainPage.remove(); // it lists no photos here, and the page has one main region
    var zone = element('main', 'opener', document.body);
    element('h1', '', zone).textContent = 'Open a gallery';
    element('p', '', zone).textContent = 'Drop a gallery movie (.swf) published by Lumivue here, or choose one.';
    var input = element('input', 'opener-file', zone);
    input.type = 'file';
    input.accept = '.swf,application/x-shockwave-flash';
    input.id = 'movie-file';
    var label = element('label', 'opener-choose', zone);
    label.htmlFor = 'movie-file';
    label.textContent = 'Choose a movie\u2026';
    var status = null;

    function report(text) {
      if (status) status.remove();
      status = showMessage(text, zone);
    }

    function open(bytes, name) {
      var title = name ? name.replace(/\.[^.]*$/, '') : '';
      return Movie.readMovie(new Uint8Array(bytes), { title: title }).then(function (result) {
        var gallery = galleryFromMovie(result);
        zone.remove();
        document.title = gallery.title;
        play(gallery);
      }).catch(function (error) {
        report(error.name === 'MovieError' || error.name === 'GalleryError' ? error.message : Gallery.NOT_A_GALLERY);
      });
    }

    function openFile(file) {
      if (!file) return;
      report('Opening ' + file.name + '\u2026');
      file.arrayBuffer().then(function (bytes) { return open(bytes, file.name); }, function () {
        report('The file ' + file.name + ' cannot be read.');
      });
    }

    input.addEventListener('change', function () { openFile(input.files[0]); });
    document.addEventListener('dragover', function (event) {
      event.preventDefault();
      zone.classList.add('dragging');
    });
    document.addEventListener('dragleave', function () { zone.classList.remove('dragging'); });
    document.addEventListener('drop', function (event) {
      event.preventDefault();
      zone.classList.remove('dragging');
      openFile(event.dataTransfer.files[0]);
    });

    var named = new URLSearchParams(location.search).get('movie');
    if (named) {
      if (!/^https?:$/.test(location.protocol)) {
        report('A movie named in the address opens only when this page comes from a web server. Drop the file here instead.');
        return;
      }
      var name = fileName(named);
      var opening = 'Opening ' + name + '\u2026';
      var preview = { state: {}, shown: false };
      report(opening);
      fetch(named).then(function (response) {
        if (!response.ok) throw new Error(response.status);
        // the share read so far, in the same message (not announced anew at every step), and the
        // first photo as soon as it is there
        return readAll(response, function (share, bytes, received) {
          status.firstChild.textContent = opening + ' ' + Math.floor(share * 100) + ' %';
          var photo = !preview.shown && bytes && Movie.firstPhoto(bytes, received, preview.state);
          if (!photo) return;
          preview.shown = true;
          var image = element('img', 'opener-preview');
          image.alt = 'The first photo of ' + name;
          image.src = URL.createObjectURL(new Blob([photo], { type: 'image/jpeg' }));
          zone.insertBefore(image, zone.firstChild);
        });
      }).then(function (bytes) { return open(bytes, name); }, function () {
        report('The movie ' + named + ' cannot be loaded.');
      });
    }
  }

  // ---- The gallery --------------------------------------------------------------------------------

  function play(gallery) {
    var t = gallery.template;
    // The screen saver opens its gallery with #fullscreen: full screen at the first gesture.
    if (location.hash === '#fullscreen') t.fullPlay = true;
    var photos = gallery.photos;
    var count = photos.length;
    var calm = window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
    var aspects = photos.map(function (p) {
      return p.width > 0 && p.height > 0 ? p.width / p.height : 0;
    });
    // The scene is laid out for the window it has, portrait or landscape, in CSS pixels; it is
    // laid out anew when the window changes.
    var screenSize = { width: 0, height: 0 }; // set by fit() once the controls are in place
    var layout = Layouts.create(t.id, count, { width: Math.max(1, window.innerWidth), height: Math.max(1, window.innerHeight) }, aspects, calm);

    // -- page structure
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

    var captionBar = element('div', 'caption-bar', root);
    captionBar.setAttribute('aria-live', 'polite');
    var counter = element('span', 'counter', captionBar);
    var captionText = element('span', 'caption', captionBar);

    var controls = element('div', 'controls', root);
    var previousButton = iconButton(controls, 'previous', 'previous', 'Previous photo');
    var playButton = iconButton(controls, 'play', 'play', 'Play');
    var nextButton = iconButton(controls, 'next', 'next', 'Next photo');
    var audio = null;
    var muteButton = null;
    if (gallery.music.src) {
      audio = element('audio', 'music', root);
      audio.src = gallery.music.src;
      audio.preload = 'none'; // fetched once it plays, not before the photos
      audio.loop = gallery.music.loop;
      muteButton = iconButton(controls, 'mute', 'soundOn', 'Sound off');
    }
    var fullButton = null;
    if (document.fullscreenEnabled) {
      fullButton = iconButton(controls, 'full-screen', 'fullScreen', 'Full screen');
      if (t.fullPlay) {
        fullButton.classList.add('offer');
        element('span', 'offer-text', fullButton).textContent = 'Full screen';
      }
    }
    var viewer = Viewer.create({
      parent: root,
      photos: photos,
      title: gallery.title,
      chooseSource: Gallery.chooseSource,
      neighbour: neighbour,
      go: go,
      goTo: function (index) { rest(); goTo(index); },
      togglePlay: function () { setPlaying(!playing); },
      linkTo: function (index) { return Address.linkTo(index); },
      opened: function (index) { Address.opened(index); },
      closed: function () { Address.closed(); box.focus(); }
    });

    // -- state
    var position = layout.positionOf(0);
    var target = position;
    var velocity = 0;     // positions per second, from a flick or cursor sensing
    var drifting = t.dragType === 'st_Auto' && !calm;
    var driftDirection = 1;
    var quietUntil = 0;   // automatic scrolling rests until then after the viewer's own moves
    var sensing = 0;      // cursor sensing speed
    var focus = 0;
    var shownFocus = -1;
    var live = [];
    var running = false;
    var lastFrame = 0;
    var playing = false;
    var playTimer = 0;
    var checkedAt = null;

    function wrap(index) {
      return ((index % count) + count) % count;
    }

    // The photo `delta` steps from `index`, or -1 past an end of a gallery that does not go round.
    function neighbour(index, delta) {
      var next = index + delta;
      if (next >= 0 && next < count) return next;
      return layout.wraps || t.autoLoop ? wrap(next) : -1;
    }

    // -- drawing
    function applyPlace(node, place) {
      node.style.width = place.w.toFixed(2) + 'px';
      node.style.height = place.h.toFixed(2) + 'px';
      node.style.marginLeft = (-place.w / 2).toFixed(2) + 'px';
      node.style.marginTop = (-place.h / 2).toFixed(2) + 'px';
      node.style.transform = Layouts.placeTransform(place);
    }

    function placePhoto(index) {
      var place = layout.place(index, position);
      var figure = figures[index];
      figure.hidden = !place;
      if (!place) return;
      applyPlace(figure, place);
      // readable on a phone, yet never more than a sixth of the photo
      figure.style.fontSize = Math.min(place.h / 6, Math.max(13, place.h * 0.075)).toFixed(1) + 'px';
    }

    // Scenery that would reach behind the eye is left out: browsers draw such planes badly.
    function drawDecor(camera) {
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

    // Painted scenery (the hall's floor, ceiling and walls) behind the photos.
    var SCENERY_COLOURS = { ceiling: '#2a2c30', floor: '#4e382a', wall: '#51493e', skirting: '#2b251f', plank: '#3a2a1f', light: '#e8e0c8' };

    function paintScenery(camera) {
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

    function draw() {
      var camera = layout.camera(position);
      if (scenery) paintScenery(camera);
      world.style.transform = Layouts.cameraTransform(camera, layout.perspective);
      var nowLive = layout.live(position);
      live.concat(nowLive).forEach(placePhoto);
      live = nowLive;
      drawDecor(camera);
      if (spotlight) {
        var place = layout.place(focus, position);
        var seen = place && Layouts.project(place, camera, layout.perspective, screenSize);
        if (seen && seen.ahead) {
          // the light's middle stays inside the window, where the light covers it all
          var x = Math.min(screenSize.width, Math.max(0, seen.x)) - screenSize.width;
          var y = Math.min(screenSize.height, Math.max(0, seen.y)) - screenSize.height;
          var at = 'translate(' + x.toFixed(0) + 'px,' + y.toFixed(0) + 'px)';
          if (at !== spotlightAt) spotlight.style.transform = spotlightAt = at;
        }
      }
      if (checkedAt === null || Math.abs(position - checkedAt) >= 0.5) loadVisible(camera);
    }

    // Thumbnails load as photos come into view, the chosen one first: those in view that face the
    // eye and are big enough to see. Their neighbours along the scene follow a moment later, so
    // they never hold up the first ones; photos far down a hall or on the far side of a ring wait
    // until they come near. Photos far out of view are not drawn at all.
    var laterTimer = 0;

    function loadVisible(camera) {
      checkedAt = position;
      var size = screenSize;
      var now = [], later = [];
      for (var i = 0; i < count; ++i) {
        var place = layout.place(i, position);
        if (!place) continue;
        var seen = Layouts.project(place, camera, layout.perspective, size);
        var away = facesAway(place, camera);
        // Too small to make out (the far side of a large ring shows only photos a good size):
        // such a photo is not drawn, since each drawn photo is a layer the browser composes.
        var shown = place.h * seen.scale >= (away ? 40 : 10);
        var near = seen.ahead && shown && layout.within(i, position) && seen.x > -size.width && seen.x < size.width * 2 && seen.y > -size.height && seen.y < size.height * 2;
        figures[i].classList.toggle('away', !near);
        if (layout.seeThrough) figures[i].classList.toggle('behind', away);
        if (!near || figures[i].firstChild.getAttribute('src')) continue;
        var inView = seen.x > 0 && seen.x < size.width && seen.y > 0 && seen.y < size.height;
        if (inView && !away && place.h * seen.scale >= 16) now.push(i);
        else if (Math.abs(layout.positionOf(i) - position) <= 3) later.push(i);
      }
      now.sort(function (a, b) { return Math.abs(a - focus) - Math.abs(b - focus); }).forEach(loadThumb);
      clearTimeout(laterTimer);
      if (later.length) laterTimer = setTimeout(function () { later.forEach(loadThumb); }, 400);
    }

    function loadThumb(index) {
      var image = figures[index].firstChild;
      if (image.getAttribute('src')) return;
      if (index === focus) image.fetchPriority = 'high';
      image.src = photos[index].thumb;
    }

    function facesAway(place, camera) {
      var normalX = Math.sin(place.ry), normalZ = Math.cos(place.ry);
      return normalX * (camera.x - place.x) + normalZ * (camera.z - place.z) < 0;
    }

    // The stage: the window above the band the captions and controls take at its foot.
    function stageSize() {
      var band = window.innerHeight - Math.min(captionBar.getBoundingClientRect().top, controls.getBoundingClientRect().top);
      return { width: Math.max(1, window.innerWidth), height: Math.max(1, window.innerHeight - Math.max(0, band)) };
    }

    function fit() {
      var size = stageSize();
      if (size.width !== screenSize.width || size.height !== screenSize.height) {
        screenSize = size;
        layout = Layouts.create(t.id, count, screenSize, aspects, calm);
        position = target = layout.positionOf(focus);
        velocity = 0;
        for (var i = 0; i < count; ++i) placePhoto(i);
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
      checkedAt = null;
      draw();
    }

    function showFocus() {
      if (focus === shownFocus) return;
      if (shownFocus >= 0) figures[shownFocus].classList.remove('current');
      figures[focus].classList.add('current');
      shownFocus = focus;
      counter.textContent = (focus + 1) + ' / ' + count;
      captionText.textContent = photos[focus].caption;
      previousButton.disabled = neighbour(focus, -1) < 0;
      nextButton.disabled = neighbour(focus, 1) < 0;
    }

    // -- motion
    function wake() {
      if (running) return;
      running = true;
      lastFrame = performance.now();
      requestAnimationFrame(frame);
    }

    function frame(now) {
      var dt = Math.min(0.1, Math.max(0, (now - lastFrame) / 1000));
      lastFrame = now;
      var moving = step(dt, now);
      draw();
      if (moving) requestAnimationFrame(frame);
      else running = false;
    }

    // Advances the position by one frame; true while anything still moves.
    function step(dt, now) {
      if (dragging) return true;
      var speed = velocity + sensing;
      // automatic scrolling rests while automatic play moves the scene, so the two never fight
      if (drifting && !playing && !sensing && now >= quietUntil && !viewer.isOpen()) speed += 0.3 * driftDirection;
      if (speed) {
        position += speed * dt;
        velocity *= Math.exp(-dt * 3);
        if (Math.abs(velocity) < 0.2) velocity = 0;
        if (!layout.wraps) {
          if (position <= 0 || position >= layout.last) {
            position = Math.min(layout.last, Math.max(0, position));
            velocity = 0;
            driftDirection = position <= 0 ? 1 : -1;
          }
        }
        target = Math.round(position);
        followPosition();
        return true;
      }
      var gap = target - position;
      if (Math.abs(gap) < 0.0005) {
        position = target;
        return false;
      }
      position += gap * (1 - Math.exp(-dt * 7));
      return true;
    }

    // While the scene is moved freely, the focus follows whatever photo is in front.
    function followPosition() {
      var front = Math.round(position);
      var own = layout.positionOf(focus);
      if (layout.wraps ? wrap(own) !== wrap(front) : own !== front) {
        focus = layout.indexAt(front);
        showFocus();
      }
    }

    function goTo(index, instant) {
      index = layout.wraps || t.autoLoop ? wrap(index) : Math.min(count - 1, Math.max(0, index));
      var wanted = layout.positionOf(index);
      if (layout.wraps) {
        // the shortest way round the ring
        var turn = wanted - position;
        turn -= Math.round(turn / count) * count;
        wanted = position + turn;
      }
      focus = index;
      target = wanted;
      velocity = 0;
      showFocus();
      if (calm || instant) {
        position = target;
        draw();
      } else {
        wake();
      }
      if (viewer.isOpen()) {
        viewer.show(focus);
        Address.showing(focus);
      }
    }

    function rest() {
      quietUntil = performance.now() + 5000;
      if (playing) schedule();
    }

    function go(delta) {
      rest();
      goTo(focus + delta);
    }

    // -- automatic play
    function schedule() {
      clearTimeout(playTimer);
      playTimer = setTimeout(advance, t.autoDelay * 1000);
    }

    // One photo on per delay. Cursor sensing left running would carry the scene on past the new
    // photo and the focus with it, so a step of play ends it until the cursor moves again.
    function advance() {
      if (focus === count - 1 && !t.autoLoop) {
        setPlaying(false);
        return;
      }
      sensing = 0;
      goTo(focus + 1);
      schedule();
    }

    function showPlaying(button) {
      setIcon(button, playing ? 'pause' : 'play');
      button.setAttribute('aria-label', playing ? 'Pause' : 'Play');
      button.title = playing ? 'Pause' : 'Play';
    }

    function setPlaying(on) {
      playing = on && count > 1;
      clearTimeout(playTimer);
      if (playing) schedule();
      showPlaying(playButton);
      viewer.setPlaying(playing);
      root.classList.toggle('playing', playing);
      if (!playing && drifting) wake();
    }

    // -- music and full screen: both wait for the viewer's first gesture where the browser asks so
    var gestureSeen = false;

    function startMusic() {
      if (audio && !audio.muted && audio.paused) audio.play().catch(function () {});
    }

    function firstGesture() {
      if (gestureSeen) return;
      gestureSeen = true;
      startMusic();
      if (t.fullPlay && fullButton && !document.fullscreenElement) toggleFullScreen();
    }

    function toggleFullScreen() {
      if (fullButton) fullButton.classList.remove('offer');
      if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
      else document.documentElement.requestFullscreen().catch(function () {});
    }

    function setMuted(muted) {
      audio.muted = muted;
      setIcon(muteButton, muted ? 'soundOff' : 'soundOn');
      muteButton.setAttribute('aria-label', muted ? 'Sound on' : 'Sound off');
      muteButton.title = muted ? 'Sound on' : 'Sound off';
      if (!muted) startMusic();
    }

    // -- pointer, touch and wheel
    var pointers = {};
    var dragging = false;
    var pressed = null;   // where the first pointer went down: { x, y, position, time, photo }
    var lastMove = null;
    var pinchStart = 0;

    function pointerCount() {
      return Object.keys(pointers).length;
    }

    function spread() {
      var list = Object.keys(pointers).map(function (id) { return pointers[id]; });
      return list.length < 2 ? 0 : Math.hypot(list[0].x - list[1].x, list[0].y - list[1].y);
    }

    // Stage pixels dragged for one step of the position.
    function stepPixels() {
      return screenSize.width * 0.28;
    }

    box.addEventListener('pointerdown', function (event) {
      if (event.button > 0) return;
      firstGesture();
      pointers[event.pointerId] = { x: event.clientX, y: event.clientY };
      if (pointerCount() === 2) {
        pinchStart = spread();
        dragging = false;
        return;
      }
      var photo = event.target.closest && event.target.closest('.photo');
      pressed = { x: event.clientX, y: event.clientY, position: position, photo: photo ? Number(photo.dataset.index) : -1 };
      lastMove = { x: event.clientX, time: event.timeStamp, speed: 0 };
      box.setPointerCapture(event.pointerId);
    });

    box.addEventListener('pointermove', function (event) {
      if (pointers[event.pointerId]) pointers[event.pointerId] = { x: event.clientX, y: event.clientY };
      if (pointerCount() === 2) {
        if (pinchStart && spread() / pinchStart > 1.35) {
          pinchStart = 0;
          viewer.show(focus);
        }
        return;
      }
      if (pressed && pointers[event.pointerId]) {
        var dx = event.clientX - pressed.x;
        if (!dragging && Math.abs(dx) > 6) {
          dragging = true;
          rest();
          box.classList.add('dragging');
        }
        if (dragging) {
          position = pressed.position - dx / stepPixels();
          if (!layout.wraps) position = Math.min(layout.last + 0.3, Math.max(-0.3, position));
          var dt = Math.max(1, event.timeStamp - lastMove.time) / 1000;
          lastMove = { x: event.clientX, time: event.timeStamp, speed: -(event.clientX - lastMove.x) / stepPixels() / dt };
          followPosition();
          wake();
        }
        return;
      }
      if (t.dragType === 'st_Influence' && event.pointerType === 'mouse' && !calm) {
        var rect = box.getBoundingClientRect();
        var offset = ((event.clientX - rect.left) / rect.width - 0.5) * 2;
        sensing = Math.abs(offset) < 0.3 ? 0 : Math.sign(offset) * (Math.abs(offset) - 0.3) / 0.7 * 2.5;
        if (sensing) { rest(); wake(); }
      }
    });

    function release(event) {
      delete pointers[event.pointerId];
      if (!pressed || pointerCount() > 0) return;
      var was = pressed;
      pressed = null;
      box.classList.remove('dragging');
      if (dragging) {
        dragging = false;
        if (!calm && event.timeStamp - lastMove.time < 80) velocity = Math.max(-8, Math.min(8, lastMove.speed));
        target = Math.round(position);
        wake();
        return;
      }
      if (event.type === 'pointerup' && was.photo >= 0) openPhoto(was.photo);
    }

    box.addEventListener('pointerup', release);
    box.addEventListener('pointercancel', release);
    box.addEventListener('pointerleave', function () {
      if (sensing) { sensing = 0; target = Math.round(position); wake(); }
    });

    var wheelSum = 0;
    box.addEventListener('wheel', function (event) {
      event.preventDefault();
      wheelSum += Math.abs(event.deltaX) > Math.abs(event.deltaY) ? event.deltaX : event.deltaY;
      if (Math.abs(wheelSum) >= 50) {
        go(wheelSum > 0 ? 1 : -1);
        wheelSum = 0;
      }
    }, { passive: false });

    // -- keyboard
    document.addEventListener('keydown', function (event) {
      firstGesture();
      if (event.altKey || event.ctrlKey || event.metaKey) return;
      var onButton = event.target.closest && event.target.closest('button, a, input');
      if (viewer.isOpen()) {
        if (viewer.handleKey(event)) event.preventDefault();
        return;
      }
      if (event.key === 'ArrowRight' || event.key === 'ArrowDown') go(1);
      else if (event.key === 'ArrowLeft' || event.key === 'ArrowUp') go(-1);
      else if (event.key === 'Home') { rest(); goTo(0); }
      else if (event.key === 'End') { rest(); goTo(count - 1); }
      else if (event.key === 'Enter' && !onButton) viewer.show(focus);
      else if (event.key === ' ' && !onButton) setPlaying(!playing);
      else return;
      event.preventDefault();
    });

    // -- controls
    previousButton.addEventListener('click', function () { go(-1); });
    nextButton.addEventListener('click', function () { go(1); });
    playButton.addEventListener('click', function () { setPlaying(!playing); });
    if (muteButton) muteButton.addEventListener('click', function () { setMuted(!audio.muted); });
    if (fullButton) fullButton.addEventListener('click', function (event) {
      event.stopPropagation();
      gestureSeen = true;
      startMusic();
      toggleFullScreen();
    });
    controls.addEventListener('pointerdown', function () {
      if (!gestureSeen) { gestureSeen = true; startMusic(); }
    });

    // -- the address: #photo-3 names the photo open in the large view, so that a link opens it
    // there and Back closes the view
    var Address = (function () {
      var pushed = false; // the open view has a history entry of its own, which closing leaves

      function named() {
        var match = /^#photo-(\d+)$/.exec(location.hash);
        var number = match ? Number(match[1]) : 0;
        return number >= 1 && number <= count ? number - 1 : -1;
      }
      function hashOf(index) {
        return '#photo-' + (index + 1);
      }
      window.addEventListener('popstate', function () {
        var index = named();
        pushed = index >= 0 && !!(history.state && history.state.lumivuePhoto);
        if (index < 0) viewer.close();
        else openPhoto(index);
      });
      return {
        named: named,
        linkTo: function (index) { return location.href.replace(/#.*$/, '') + hashOf(index); },
        opened: function (index) {
          if (named() === index) return; // opened from the address itself
          history.pushState({ lumivuePhoto: true }, '', hashOf(index));
          pushed = true;
        },
        showing: function (index) {
          if (named() !== index) history.replaceState(history.state, '', hashOf(index));
        },
        closed: function () {
          if (named() < 0) return; // closed by Back
          if (pushed) {
            pushed = false;
            history.back();
          } else {
            history.replaceState(null, '', location.pathname + location.search);
          }
        }
      };
    })();

    function openPhoto(index) {
      rest();
      goTo(index, true);
      viewer.show(index);
    }

    // The page's plain list of the photos stays for screen readers, out of sight: its links open
    // the large view instead of leaving the page, and the keyboard goes to the scene instead.
    function adoptPlainList() {
      var links = document.querySelectorAll('#gallery-page .photo-list > li > a');
      Array.prototype.forEach.call(links, function (link, index) {
        if (index >= count) return;
        var image = link.querySelector('img');
        link.setAttribute('aria-label', (image && image.alt) || photos[index].caption || 'Photo ' + (index + 1));
        link.tabIndex = -1;
        link.addEventListener('click', function (event) {
          event.preventDefault();
          openPhoto(index);
        });
      });
    }

    // -- start
    document.title = gallery.title;
    adoptPlainList();
    for (var i = 0; i < count; ++i) placePhoto(i);
    window.addEventListener('resize', fit);
    fit();
    showFocus();
    setPlaying(t.autoPlay);
    if (drifting) wake();
    if (audio) audio.play().catch(function () {}); // the browser may wait for a gesture: firstGesture retries
    if (Address.named() >= 0) openPhoto(Address.named());
    root.classList.add('ready');
  }

  function start() {
    var block = document.getElementById('gallery-data');
    var gallery;
    try {
      gallery = Gallery.fromPageText(block ? block.textContent : '');
    } catch (error) {
      showMessage(error.message);
      return;
    }
    if (!gallery) openerPage();
    else if (!gallery.photos.length) showMessage('This gallery holds no photos.');
    else play(gallery);
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
