// The page's address: #photo-3 names the photo open in the large view, so that a link opens it
// there and Back closes the view. Opening a photo adds one history entry, stepping in the view
// replaces it, closing the view leaves it.
(function (Lumivue) {
  'use strict';

  function hashOf(index) {
    return '#photo-' + (index + 1);
  }

  // Follows 'viewing' (open, index) and 'focus' (index) of a gallery of `count` photos; Back and
  // Forward call `openPhoto(index)` or `closeViewer()`.
  function create(count, openPhoto, closeViewer, events, listeners) {
    var viewing = false;
    var pushed = false; // the open view has a history entry of its own, which closing leaves

    // The photo the address names, or -1.
    function named() {
      var match = /^#photo-(\d+)$/.exec(location.hash);
      var number = match ? Number(match[1]) : 0;
      return number >= 1 && number <= count ? number - 1 : -1;
    }

    function opened(index) {
      if (named() === index) return; // opened from the address itself
      history.pushState({ lumivuePhoto: true }, '', hashOf(index));
      pushed = true;
    }

    function closed() {
      if (named() < 0) return; // closed by Back
      if (pushed) {
        pushed = false;
        history.back();
      } else {
        history.replaceState(null, '', location.pathname + location.search);
      }
    }

    events.on('viewing', function (open, index) {
      viewing = open;
      if (open) opened(index);
      else closed();
    });
    events.on('focus', function (index) {
      if (viewing && named() !== index) history.replaceState(history.state, '', hashOf(index));
    });
    listeners.add(window, 'popstate', function () {
      var index = named();
      pushed = index >= 0 && !!(history.state && history.state.lumivuePhoto);
      if (index < 0) closeViewer();
      else openPhoto(index);
    });

    return {
      named: named,
      linkTo: function (index) { return location.href.replace(/#.*$/, '') + hashOf(index); }
    };
  }

  Lumivue.Address = { create: create };
})(window.Lumivue = window.Lumivue || {});
