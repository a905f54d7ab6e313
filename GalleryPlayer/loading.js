// What the player fetches and when: the scene's thumbnails as their photos come into view, and
// the large view's photo files, fetched ahead or shown once they have arrived.
(function (Lumivue) {
  'use strict';

  var Layouts = Lumivue.Layouts;

  // True when the photo at `place` turns its back to the camera.
  function facesAway(place, camera) {
    var normalX = Math.sin(place.ry), normalZ = Math.cos(place.ry);
    return normalX * (camera.x - place.x) + normalZ * (camera.z - place.z) < 0;
  }

  // Thumbnails load as photos come into view, the chosen one first: those in view that face the
  // eye and are big enough to see. Their neighbours along the scene follow a moment later, so
  // they never hold up the first ones; photos far down a hall or on the far side of a ring wait
  // until they come near. Photos far out of view are not drawn at all.
  //   figures  the scene's figure elements (each holds its img first), photos the gallery's
  // update(view) looks again once the scene has moved half a photo or more since the last look
  // (or after invalidate); view is { layout, camera, position, focus, size }.
  function Thumbnails(figures, photos) {
    var count = photos.length;
    var checkedAt = null;
    var laterTimer = 0;

    function load(index, focus) {
      var image = figures[index].firstChild;
      if (image.getAttribute('src')) return;
      if (index === focus) image.fetchPriority = 'high';
      image.src = photos[index].thumb;
    }

    function look(view) {
      var layout = view.layout, camera = view.camera, position = view.position, size = view.size;
      checkedAt = position;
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
      var focus = view.focus;
      now.sort(function (a, b) { return Math.abs(a - focus) - Math.abs(b - focus); }).forEach(function (i) { load(i, focus); });
      clearTimeout(laterTimer);
      if (later.length) laterTimer = setTimeout(function () { later.forEach(function (i) { load(i, focus); }); }, 400);
    }

    return {
      update: function (view) {
        if (checkedAt === null || Math.abs(view.position - checkedAt) >= 0.5) look(view);
      },
      invalidate: function () { checkedAt = null; },
      stop: function () { clearTimeout(laterTimer); }
    };
  }

  // Calls `arrived(image)` once `source` has been fetched and decoded enough to show, so that
  // what is on screen stays until then.
  function whenLoaded(source, arrived) {
    var loader = new Image();
    loader.onload = function () { arrived(loader); };
    loader.src = source;
  }

  // Fetches `source` into the browser's cache without showing it.
  function fetchAhead(source) {
    new Image().src = source;
  }

  Lumivue.Loading = { Thumbnails: Thumbnails, whenLoaded: whenLoaded, fetchAhead: fetchAhead };
})(window.Lumivue = window.Lumivue || {});
