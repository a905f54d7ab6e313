// The gallery player's page: shows the gallery of the page's data block, or, on the player's own
// page, opens a published movie dropped onto it or named by ?movie=. The gallery is made of the
// parts the page loaded before this script (scene, motion, input, controls, music, full screen,
// the address and the large view), which talk through the gallery's events; this script only
// puts them together.
(function (Lumivue) {
  'use strict';

  var Gallery = Lumivue.Gallery;
  var Movie = Lumivue.Movie;
  var Elements = Lumivue.Elements;

  // ---- The gallery --------------------------------------------------------------------------------

  // Plays `gallery` (normalised) in the page; returns { close() }, which takes it off the page
  // with every listener, timer and sound it started.
  function play(gallery) {
    var t = gallery.template;
    var photos = gallery.photos;
    var count = photos.length;
    var calm = !!(window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches);
    var events = Lumivue.Events();
    var listeners = Lumivue.Listeners();

    var scene = Lumivue.Scene.create(gallery, calm, events);
    var motion = Lumivue.Motion.create(scene, t, count, calm, events);
    var autoplay = Lumivue.Autoplay.create(motion, t, count, events);
    var controls = Lumivue.Controls.create(scene.root, photos, motion, autoplay, events, listeners);
    var music = Lumivue.Music.create(gallery.music, scene.root, controls.bar, listeners);
    var fullScreen = Lumivue.FullScreen.create(t, controls.bar, events, listeners);
    var address = Lumivue.Address.create(count, openPhoto, closeViewer, events, listeners);
    var viewer = Lumivue.Viewer.create({
      parent: scene.root,
      photos: photos,
      title: gallery.title,
      events: events,
      chooseSource: Gallery.chooseSource,
      neighbour: motion.neighbour,
      go: motion.go,
      goTo: function (index) { motion.rest(); motion.goTo(index); },
      togglePlay: autoplay.toggle,
      linkTo: address.linkTo
    });
    Lumivue.Input.create(scene, motion, autoplay, viewer, { dragType: t.dragType, calm: calm, count: count, openPhoto: openPhoto },
      events, listeners);

    function openPhoto(index) {
      motion.rest();
      motion.goTo(index, true);
      viewer.show(index);
    }

    function closeViewer() {
      viewer.close();
    }

    // Music and full screen wait for the viewer's first gesture where the browser asks so.
    var gestureSeen = false;
    events.on('gesture', function (where) {
      var first = !gestureSeen;
      gestureSeen = true;
      if (first || where === Lumivue.Gesture.FULL_SCREEN) music.start();
      if (first && where === Lumivue.Gesture.SCENE) fullScreen.takeOffer();
    });
    events.on('viewing', function (open) {
      if (!open) scene.box.focus();
    });

    // The stage: the window above the band the captions and controls take at its foot.
    function fit() {
      var band = window.innerHeight - controls.bandTop();
      var size = { width: Math.max(1, window.innerWidth), height: Math.max(1, window.innerHeight - Math.max(0, band)) };
      scene.fit(size, motion.relayout);
      motion.draw();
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
        listeners.add(link, 'click', function (event) {
          event.preventDefault();
          openPhoto(index);
        });
      });
    }

    document.title = gallery.title;
    adoptPlainList();
    scene.placeAll(motion.position());
    listeners.add(window, 'resize', fit);
    fit();
    motion.start();
    autoplay.set(t.autoPlay);
    if (address.named() >= 0) openPhoto(address.named());
    scene.root.classList.add('ready');

    return {
      close: function () {
        viewer.close();
        listeners.removeAll();
        autoplay.stop();
        motion.stop();
        music.stop();
        scene.remove();
      }
    };
  }

  // ---- The player's own page: opening a published movie ----------------------------------------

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

  // A movie dropped onto a gallery that already plays replaces it.
  function openerPage() {
    document.title = 'Lumivue gallery player';
    var plainPage = document.getElementById('gallery-page');
    if (plainPage) plainPage.remove(); // it lists no photos here, and the page has one main region
    var playing = null;
    var opener = Lumivue.Opener.create({
      heading: 'Open a gallery',
      text: 'Drop a gallery movie (.swf) published by Lumivue here, or choose one.',
      choose: 'Choose a movie\u2026',
      inputId: 'movie-file',
      open: open
    });

    function open(bytes, name) {
      var title = name ? name.replace(/\.[^.]*$/, '') : '';
      return Movie.readMovie(new Uint8Array(bytes), { title: title }).then(function (result) {
        var gallery = Gallery.normalise(Movie.withBlobAddresses(result));
        opener.hide();
        if (playing) playing.close();
        document.title = gallery.title;
        playing = play(gallery);
      }).catch(function (error) {
        opener.report(error.name === 'MovieError' || error.name === 'GalleryError' ? error.message : Gallery.NOT_A_GALLERY);
      });
    }

    var named = new URLSearchParams(location.search).get('movie');
    if (!named) return;
    if (!/^https?:$/.test(location.protocol)) {
      opener.report('A movie named in the address opens only when this page comes from a web server. Drop the file here instead.');
      return;
    }
    var name = fileName(named);
    var opening = 'Opening ' + name + '\u2026';
    var preview = { state: {}, shown: false };
    var status = opener.report(opening);
    fetch(named).then(function (response) {
      if (!response.ok) throw new Error(response.status);
      // the share read so far, in the same message (not announced anew at every step), and the
      // first photo as soon as it is there
      return readAll(response, function (share, bytes, received) {
        status.firstChild.textContent = opening + ' ' + Math.floor(share * 100) + ' %';
        var photo = !preview.shown && bytes && Movie.firstPhoto(bytes, received, preview.state);
        if (!photo) return;
        preview.shown = true;
        var image = Elements.element('img', 'opener-preview');
        image.alt = 'The first photo of ' + name;
        image.src = URL.createObjectURL(new Blob([photo], { type: 'image/jpeg' }));
        opener.zone.insertBefore(image, opener.zone.firstChild);
      });
    }).then(function (bytes) { return open(bytes, name); }, function () {
      opener.report('The movie ' + named + ' cannot be loaded.');
    });
  }

  function start() {
    var block = document.getElementById('gallery-data');
    var gallery;
    try {
      gallery = Gallery.fromPageText(block ? block.textContent : '');
    } catch (error) {
      Elements.showMessage(error.message);
      return;
    }
    if (!gallery) openerPage();
    else if (!gallery.photos.length) Elements.showMessage('This gallery holds no photos.');
    else play(gallery);
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})(window.Lumivue = window.Lumivue || {});
