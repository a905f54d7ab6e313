// The large view of the gallery player: one photo as large as the screen allows, in the size that
// suits the screen's pixels, with zoom and pan, its caption and details, an index of all photos,
// and controls to step, play, share and download. The scene drives it through a small host
// interface (see create) and never reaches into its elements. Its listeners are there only while
// it is open (the index's only while the index is): closing removes every one it added.
(function (Lumivue) {
  'use strict';

  var Elements = Lumivue.Elements;
  var Loading = Lumivue.Loading;
  var element = Elements.element;
  var iconButton = Elements.iconButton;
  var label = Elements.label;

  var MOST_ZOOM = 6;
  var DOUBLE_TAP_MS = 320;

  // "2024-06-01T14:03:00" (a local time without zone) as the reader's locale writes a date and time.
  function formatTaken(value) {
    var parts = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2}))?/.exec(value);
    if (!parts) return value;
    var date = new Date(Number(parts[1]), Number(parts[2]) - 1, Number(parts[3]), Number(parts[4] || 0), Number(parts[5] || 0));
    if (isNaN(date.getTime())) return value;
    var options = parts[4] ? { dateStyle: 'medium', timeStyle: 'short' } : { dateStyle: 'medium' };
    try {
      return new Intl.DateTimeFormat(undefined, options).format(date);
    } catch (error) {
      return date.toLocaleString();
    }
  }

  // Builds the large view inside `host.parent`. The host gives:
  //   photos, title            the gallery's photos (normalised) and title
  //   chooseSource(photo, w, h, ratio)  the file to show in a box of w × h CSS pixels
  //   neighbour(index, delta)  the photo `delta` steps away, or -1 past an end
  //   go(delta), goTo(index)   steps the gallery (whose 'focus' then shows the photo here)
  //   togglePlay()             starts or pauses automatic play
  //   linkTo(index)            the address that opens the photo
  //   events                   the gallery's events: the view shows each 'focus' while open,
  //                            follows 'playing' and announces 'viewing' (open, index)
  function create(host) {
    var photos = host.photos;
    var count = photos.length;
    var events = host.events;
    var listeners = Lumivue.Listeners();      // while the view is open
    var indexListeners = Lumivue.Listeners(); // while the index is open
    var panel = element('div', 'viewer', host.parent);
    panel.hidden = true;
    panel.tabIndex = -1;
    panel.setAttribute('role', 'dialog');
    panel.setAttribute('aria-modal', 'true');

    var top = element('div', 'viewer-top', panel);
    var counter = element('span', 'viewer-counter', top);
    var tools = element('div', 'viewer-tools', top);
    var indexButton = iconButton(tools, 'viewer-index-button', 'index', 'All photos');
    var shareButton = iconButton(tools, 'viewer-share', 'share', 'Share a link to this photo');
    var download = element('a', 'control viewer-download', tools);
    Elements.setIcon(download, 'download');
    label(download, 'Download this photo');
    var playButton = iconButton(tools, 'viewer-play', 'play', 'Play');
    playButton.hidden = count < 2;
    var closeButton = iconButton(tools, 'viewer-close', 'close', 'Close');

    var frame = element('div', 'viewer-frame', panel);
    var image = element('img', 'viewer-photo', frame);
    image.draggable = false;
    image.decoding = 'async';
    var back = iconButton(panel, 'viewer-previous', 'previous', 'Previous photo');
    var forth = iconButton(panel, 'viewer-next', 'next', 'Next photo');

    var text = element('div', 'viewer-text', panel);
    var heading = element('h2', 'viewer-caption', text);
    var description = element('p', 'viewer-description', text);
    var link = element('a', 'viewer-link', text);
    var details = element('ul', 'viewer-details', text);
    var toast = element('p', 'viewer-toast', panel);
    toast.setAttribute('role', 'status');
    var toastTimer = 0;

    var index = null; // the grid of all photos, built when first opened
    var shown = -1;
    var aspect = 4 / 3;
    var box = { width: 0, height: 0 }; // the photo's size on screen at zoom 1
    var zoom = 1, panX = 0, panY = 0;
    var loadedSource = '';
    var upgradeTimer = 0;

    // ---- the photo and its size ----------------------------------------------------------------

    function photoAspect(photo) {
      var largest = photo.sizes.length ? photo.sizes[photo.sizes.length - 1] : null;
      if (largest) return largest.width / largest.height;
      return photo.width > 0 && photo.height > 0 ? photo.width / photo.height : 0;
    }

    // Fits the photo into the frame and applies zoom and pan, keeping the photo over the frame's
    // middle: a zoomed photo never slides off so far that an edge comes inside the frame.
    function layoutPhoto() {
      var frameWidth = frame.clientWidth, frameHeight = frame.clientHeight;
      if (!frameWidth || !frameHeight) return;
      box = aspect > frameWidth / frameHeight
        ? { width: frameWidth, height: frameWidth / aspect }
        : { width: frameHeight * aspect, height: frameHeight };
      var spareX = Math.max(0, (box.width * zoom - frameWidth) / 2);
      var spareY = Math.max(0, (box.height * zoom - frameHeight) / 2);
      panX = Math.max(-spareX, Math.min(spareX, panX));
      panY = Math.max(-spareY, Math.min(spareY, panY));
      image.style.width = box.width.toFixed(1) + 'px';
      image.style.height = box.height.toFixed(1) + 'px';
      image.style.left = ((frameWidth - box.width) / 2).toFixed(1) + 'px';
      image.style.top = ((frameHeight - box.height) / 2).toFixed(1) + 'px';
      image.style.transform = zoom > 1 ? 'translate(' + panX.toFixed(1) + 'px,' + panY.toFixed(1) + 'px) scale(' + zoom.toFixed(3) + ')' : '';
      panel.classList.toggle('zoomed', zoom > 1);
    }

    function sourceFor(photo, scale) {
      return host.chooseSource(photo, box.width * scale, box.height * scale, window.devicePixelRatio || 1);
    }

    // Shows `source` once it has arrived, so the thumbnail (or the smaller size) stays until then.
    function swapTo(source, forIndex) {
      if (!source || source === loadedSource) return;
      Loading.whenLoaded(source, function (loaded) {
        if (shown !== forIndex) return;
        loadedSource = source;
        image.src = source;
        if (!photoAspect(photos[forIndex]) && loaded.naturalHeight) {
          aspect = loaded.naturalWidth / loaded.naturalHeight;
          layoutPhoto();
        }
      });
    }

    // The neighbours' files, fetched ahead so that stepping shows them at once.
    function fetchNeighbours(at) {
      [1, -1].forEach(function (delta) {
        var other = host.neighbour(at, delta);
        if (other >= 0 && other !== at) Loading.fetchAhead(sourceFor(photos[other], 1));
      });
    }

    // ---- zoom and pan --------------------------------------------------------------------------

    // Zooms to `value` keeping the photo's point under (x, y) (client pixels) where it is.
    function zoomTo(value, x, y) {
      value = Math.max(1, Math.min(MOST_ZOOM, value));
      var rect = frame.getBoundingClientRect();
      var fromX = x === undefined ? 0 : x - rect.left - rect.width / 2;
      var fromY = y === undefined ? 0 : y - rect.top - rect.height / 2;
      panX = fromX - (fromX - panX) * value / zoom;
      panY = fromY - (fromY - panY) * value / zoom;
      zoom = value;
      if (zoom === 1) panX = panY = 0;
      layoutPhoto();
      // a larger size once the zoom has settled
      clearTimeout(upgradeTimer);
      if (zoom > 1) upgradeTimer = setTimeout(function () { swapTo(sourceFor(photos[shown], zoom), shown); }, 250);
    }

    function toggleZoom(x, y) {
      zoomTo(zoom > 1 ? 1 : 2.5, x, y);
    }

    function wheel(event) {
      event.preventDefault();
      // a trackpad pinch comes as a wheel with ctrlKey and small steps
      var lines = event.deltaMode === 1 ? 33 : event.deltaMode === 2 ? 400 : 1;
      var rate = event.ctrlKey ? 0.01 : 0.002;
      zoomTo(zoom * Math.exp(-event.deltaY * lines * rate), event.clientX, event.clientY);
    }

    // (the frame captures the pointer, so the event names the frame: the point tells)
    function doubleClick(event) {
      if (lastTapZoom && event.timeStamp - lastTapZoom < 600) return; // a double tap some browsers also report
      var photo = image.getBoundingClientRect();
      if (event.clientX >= photo.left && event.clientX <= photo.right && event.clientY >= photo.top && event.clientY <= photo.bottom)
        toggleZoom(event.clientX, event.clientY);
    }

    // Pointers: one drags a zoomed photo or swipes to a neighbour; two pinch; a double tap zooms.
    var pointers = {};
    var gesture = null;
    var lastTap = null;
    var lastTapZoom = 0;

    function pointerList() {
      return Object.keys(pointers).map(function (id) { return pointers[id]; });
    }

    function pinchOf(list) {
      return { spread: Math.hypot(list[0].x - list[1].x, list[0].y - list[1].y),
               x: (list[0].x + list[1].x) / 2, y: (list[0].y + list[1].y) / 2 };
    }

    function press(event) {
      if (event.button > 0) return;
      pointers[event.pointerId] = { x: event.clientX, y: event.clientY };
      frame.setPointerCapture(event.pointerId);
      var list = pointerList();
      if (list.length === 2) {
        var pinch = pinchOf(list);
        gesture = { pinch: pinch.spread, zoom: zoom };
      } else if (list.length === 1) {
        gesture = { x: event.clientX, y: event.clientY, panX: panX, panY: panY, moved: false, time: event.timeStamp };
      }
    }

    function drag(event) {
      if (!pointers[event.pointerId] || !gesture) return;
      pointers[event.pointerId] = { x: event.clientX, y: event.clientY };
      var list = pointerList();
      if (list.length === 2 && gesture.pinch) {
        var pinch = pinchOf(list);
        zoomTo(gesture.zoom * pinch.spread / gesture.pinch, pinch.x, pinch.y);
        return;
      }
      if (gesture.pinch) return;
      var dx = event.clientX - gesture.x, dy = event.clientY - gesture.y;
      if (Math.abs(dx) + Math.abs(dy) > 8) gesture.moved = true;
      if (zoom > 1) {
        panX = gesture.panX + dx;
        panY = gesture.panY + dy;
        layoutPhoto();
      }
    }

    function lift(event) {
      if (!pointers[event.pointerId]) return;
      delete pointers[event.pointerId];
      var was = gesture;
      if (pointerList().length) {
        if (was && was.pinch) gesture = null; // the rest of a pinch moves nothing
        return;
      }
      gesture = null;
      if (!was || was.pinch || event.type !== 'pointerup') return;
      var dx = event.clientX - was.x;
      if (zoom === 1 && event.pointerType !== 'mouse' && Math.abs(dx) > 60 && Math.abs(dx) > Math.abs(event.clientY - was.y)) {
        host.go(dx < 0 ? 1 : -1);
        return;
      }
      if (was.moved || event.pointerType === 'mouse') return;
      // a double tap (a mouse double-clicks instead)
      if (lastTap && event.timeStamp - lastTap.time < DOUBLE_TAP_MS && Math.hypot(event.clientX - lastTap.x, event.clientY - lastTap.y) < 40) {
        lastTap = null;
        lastTapZoom = event.timeStamp;
        toggleZoom(event.clientX, event.clientY);
      } else {
        lastTap = { x: event.clientX, y: event.clientY, time: event.timeStamp };
      }
    }

    // ---- text, details and tools ---------------------------------------------------------------

    function showDetails(photo) {
      details.textContent = '';
      var d = photo.details || {};
      [['taken', 'Taken ' + (d.taken ? formatTaken(d.taken) : '')], ['camera', d.camera], ['lens', d.lens], ['exposure', d.exposure]]
        .forEach(function (item) {
          if (d[item[0]]) element('li', 'detail-' + item[0], details).textContent = item[1];
        });
      details.hidden = !photo.details;
    }

    function showLink(photo) {
      link.hidden = !photo.url;
      if (!photo.url) return;
      link.href = photo.url;
      link.textContent = photo.url.replace(/^(https?:\/\/|mailto:)/i, '').replace(/\/$/, '');
      if (photo.urlType === 'st_new') {
        link.target = '_blank';
        link.rel = 'noopener';
      } else {
        link.target = '_self';
        link.removeAttribute('rel');
      }
    }

    function say(message) {
      toast.textContent = message;
      toast.classList.add('shown');
      clearTimeout(toastTimer);
      toastTimer = setTimeout(function () { toast.classList.remove('shown'); }, 4000);
    }

    // The system's share sheet where the browser has one, else the clipboard; a browser that allows
    // neither shows the link itself, to copy by hand.
    function share() {
      var address = host.linkTo(shown);
      var caption = photos[shown].caption;
      if (navigator.share) {
        navigator.share({ title: caption ? host.title + ': ' + caption : host.title, url: address }).catch(function (error) {
          if (error && error.name !== 'AbortError') say('Link to this photo: ' + address);
        });
        return;
      }
      var copied = navigator.clipboard && navigator.clipboard.writeText ? navigator.clipboard.writeText(address) : Promise.reject();
      copied.then(function () { say('Link copied'); }, function () { say('Link to this photo: ' + address); });
    }

    // ---- the index of all photos ---------------------------------------------------------------

    function buildIndex() {
      index = element('div', 'viewer-index', panel);
      index.hidden = true;
      var head = element('div', 'viewer-index-head', index);
      var title = element('h2', '', head);
      title.textContent = 'All photos';
      title.id = 'viewer-index-title';
      index.setAttribute('role', 'region');
      index.setAttribute('aria-labelledby', title.id);
      iconButton(head, 'viewer-index-close', 'close', 'Close the index');
      var grid = element('ul', 'viewer-index-grid', index);
      photos.forEach(function (photo, at) {
        var item = element('li', '', grid);
        var button = element('button', 'viewer-index-photo', item);
        button.type = 'button';
        button.dataset.index = at;
        label(button, (at + 1) + ': ' + (photo.caption || 'Photo ' + (at + 1)));
        var thumb = element('img', '', button);
        thumb.alt = '';
        thumb.loading = 'lazy';
        thumb.decoding = 'async';
        thumb.src = photo.thumb;
      });
    }

    // One listener for the whole grid, however many photos it holds.
    function chooseFromIndex(event) {
      var button = event.target.closest && event.target.closest('.viewer-index-photo');
      if (!button) return;
      closeIndex();
      host.goTo(Number(button.dataset.index));
    }

    function openIndex() {
      if (!index) buildIndex();
      index.hidden = false;
      panel.classList.add('indexing');
      indexListeners.add(index.querySelector('.viewer-index-close'), 'click', closeIndex);
      indexListeners.add(index.querySelector('.viewer-index-grid'), 'click', chooseFromIndex);
      var current = null;
      Array.prototype.forEach.call(index.querySelectorAll('.viewer-index-photo'), function (button) {
        var isCurrent = Number(button.dataset.index) === shown;
        if (isCurrent) {
          button.setAttribute('aria-current', 'true');
          current = button;
        } else {
          button.removeAttribute('aria-current');
        }
      });
      if (current) {
        current.scrollIntoView({ block: 'center' });
        current.focus();
      }
    }

    function closeIndex() {
      if (!index || index.hidden) return;
      index.hidden = true;
      panel.classList.remove('indexing');
      indexListeners.removeAll();
      panel.focus();
    }

    // ---- showing and hiding --------------------------------------------------------------------

    function show(at) {
      var photo = photos[at];
      var opening = panel.hidden;
      if (opening) {
        panel.hidden = false;
        host.parent.classList.add('viewing');
        listen();
      }
      var changed = at !== shown;
      shown = at;
      if (changed || opening) {
        zoom = 1;
        panX = panY = 0;
        aspect = photoAspect(photo) || 4 / 3;
        loadedSource = '';
        clearTimeout(upgradeTimer);
        image.src = photo.thumb; // at once; the chosen size replaces it when it has arrived
      }
      layoutPhoto();
      swapTo(sourceFor(photo, 1), at);
      fetchNeighbours(at);

      image.alt = photo.caption || 'Photo ' + (at + 1);
      counter.textContent = (at + 1) + ' / ' + count;
      heading.textContent = photo.caption;
      heading.hidden = !photo.caption;
      description.textContent = photo.description;
      description.hidden = !photo.description;
      showLink(photo);
      showDetails(photo);
      download.hidden = !photo.download;
      if (photo.download) {
        download.href = photo.download;
        download.setAttribute('download', '');
      } else {
        download.removeAttribute('href');
      }
      text.hidden = !photo.caption && !photo.description && !photo.url && !photo.details;
      panel.setAttribute('aria-label', photo.caption || 'Photo ' + (at + 1));
      back.disabled = host.neighbour(at, -1) < 0;
      forth.disabled = host.neighbour(at, 1) < 0;
      if (opening) {
        panel.focus();
        events.emit('viewing', true, at);
      }
    }

    function hide() {
      if (panel.hidden) return;
      closeIndex();
      panel.hidden = true;
      host.parent.classList.remove('viewing');
      image.removeAttribute('src');
      loadedSource = '';
      shown = -1;
      // a gesture cut short by closing never sees its pointers lift
      pointers = {};
      gesture = null;
      listeners.removeAll();
      events.emit('viewing', false, -1);
    }

    function setPlaying(playing) {
      Elements.setIcon(playButton, playing ? 'pause' : 'play');
      label(playButton, playing ? 'Pause' : 'Play');
    }

    // Tab stays among the large view's own controls while it is open.
    function keepFocus(event) {
      var stops = Array.prototype.filter.call(panel.querySelectorAll('button, a[href]'), function (node) {
        return !node.disabled && node.offsetParent !== null && getComputedStyle(node).visibility !== 'hidden';
      });
      if (!stops.length) return;
      var at = stops.indexOf(document.activeElement);
      var next = (at + (event.shiftKey ? -1 : 1) + stops.length) % stops.length;
      stops[at < 0 ? 0 : next].focus();
    }

    // The large view's keys; false for keys it leaves to the page.
    function handleKey(event) {
      var key = event.key;
      var onControl = event.target.closest && event.target.closest('button, a, input');
      if (key === 'Escape') {
        if (index && !index.hidden) closeIndex();
        else hide();
      } else if (key === 'Tab') keepFocus(event);
      else if (index && !index.hidden) return false;
      else if (key === 'ArrowRight' || key === 'ArrowDown') host.go(1);
      else if (key === 'ArrowLeft' || key === 'ArrowUp') host.go(-1);
      else if (key === 'Home') host.goTo(0);
      else if (key === 'End') host.goTo(count - 1);
      else if (key === ' ' && !onControl) host.togglePlay();
      else if (key === '+' || key === '=') zoomTo(zoom * 1.5);
      else if (key === '-') zoomTo(zoom / 1.5);
      else if (key === '0') zoomTo(1);
      else return false;
      return true;
    }

    // What the open view listens to; hide removes it all.
    function listen() {
      listeners.add(frame, 'wheel', wheel, { passive: false });
      listeners.add(frame, 'dblclick', doubleClick);
      listeners.add(frame, 'pointerdown', press);
      listeners.add(frame, 'pointermove', drag);
      listeners.add(frame, 'pointerup', lift);
      listeners.add(frame, 'pointercancel', lift);
      listeners.add(indexButton, 'click', openIndex);
      listeners.add(shareButton, 'click', share);
      listeners.add(playButton, 'click', host.togglePlay);
      listeners.add(closeButton, 'click', hide);
      listeners.add(back, 'click', function () { host.go(-1); });
      listeners.add(forth, 'click', function () { host.go(1); });
      listeners.add(window, 'resize', layoutPhoto);
      listeners.add(document, 'keydown', function (event) {
        if (event.altKey || event.ctrlKey || event.metaKey) return;
        if (handleKey(event)) event.preventDefault();
      });
    }

    // The scene's steps show here while the view is open; its play button follows the gallery's.
    events.on('focus', function (at) {
      if (!panel.hidden) show(at);
    });
    events.on('playing', setPlaying);

    return {
      show: show,
      close: hide,
      isOpen: function () { return !panel.hidden; }
    };
  }

  Lumivue.Viewer = { create: create, formatTaken: formatTaken };
})(window.Lumivue = window.Lumivue || {});
