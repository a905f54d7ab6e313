// The web page's own player: where no Flash player runs (every current browser), the page plays
// the movie beside it in the gallery player carried inside the page. Over http(s) the movie is
// fetched at once by the link the page's markup already has; a page opened from the disk may not
// read a neighbouring file, so there it asks for the movie with one click and says why.
//
// The gallery player's style sheet and its own page script are carried as the addresses in
// `data-style` and `data-player`; the script is started only once the gallery data is in the page,
// so it finds an ordinary gallery to play. Where a Flash player does run, none of this happens.
(function () {
  'use strict';

  var Movie = window.LumivueMovie;

  function flashPlays() {
    var type = navigator.mimeTypes && navigator.mimeTypes['application/x-shockwave-flash'];
    return !!(type && type.enabledPlugin);
  }

  function element(tag, className, parent) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (parent) parent.appendChild(node);
    return node;
  }

  // The movie's link as the page's embed element names it, and the name a viewer knows it by.
  function movieLink() {
    var embed = document.querySelector('embed[src]');
    var param = document.querySelector('param[name="movie"]');
    return (embed && embed.getAttribute('src')) || (param && param.getAttribute('value')) || '';
  }

  function shownName(link) {
    var name = link.split(/[?#]/)[0].split('/').pop();
    try {
      return decodeURIComponent(name);
    } catch (error) {
      return name;
    }
  }

  function startPlayer(gallery, playerSource) {
    var data = element('script', '', document.head);
    data.type = 'application/json';
    data.id = 'gallery-data';
    data.textContent = JSON.stringify(gallery);
    var player = document.createElement('script');
    player.src = playerSource;
    document.head.appendChild(player);
  }

  function run(place) {
    var link = movieLink();
    // The Flash markup makes room for a movie no browser plays any more; the page's onload
    // handler focuses "vexa", which then means the gallery.
    var table = document.querySelector('body > table');
    if (table) table.remove();
    window.vexa = {
      focus: function () {
        var box = document.querySelector('.stage-box');
        if (box) box.focus();
      }
    };
    var style = element('link', '', document.head);
    style.rel = 'stylesheet';
    style.href = place.getAttribute('data-style');

    var name = shownName(link);
    var title = name.replace(/\.[^.]*$/, '');
    var zone = element('main', 'opener', document.body);
    var heading = element('h1', '', zone);
    heading.textContent = document.title || title;
    var text = element('p', '', zone);
    text.style.maxWidth = '36em';
    var input = element('input', 'opener-file', zone);
    input.type = 'file';
    input.accept = '.swf,application/x-shockwave-flash';
    input.id = 'lumivue-movie-file';
    var choose = element('label', 'opener-choose', zone);
    choose.htmlFor = input.id;
    choose.textContent = 'Choose ' + name + '\u2026';
    var status = null;

    function report(message) {
      if (status) status.remove();
      status = element('div', 'message', zone);
      status.setAttribute('role', 'alert');
      element('p', '', status).textContent = message;
    }

    function open(bytes) {
      return Movie.readMovie(new Uint8Array(bytes), { title: document.title || title }).then(function (result) {
        zone.remove();
        startPlayer(Movie.withBlobAddresses(result), place.getAttribute('data-player'));
      }).catch(function (error) {
        report(error.name === 'MovieError' ? error.message : 'This file is not a gallery published by Lumivue.');
      });
    }

    function openFile(file) {
      if (!file) return;
      report('Opening ' + file.name + '\u2026');
      file.arrayBuffer().then(open, function () { report('The file ' + file.name + ' cannot be read.'); });
    }

    function askForFile(why) {
      text.textContent = why;
      choose.hidden = false;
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

    if (!/^https?:$/.test(location.protocol)) {
      askForFile('This page plays the gallery in ' + name + ', the file beside it. A page opened from your ' +
        'disk may not read other files by itself, so choose ' + name + ' once (or drop it here).');
      return;
    }
    choose.hidden = true;
    text.textContent = 'Loading ' + name + '\u2026';
    fetch(link).then(function (response) {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      return response.arrayBuffer();
    }).then(open, function (error) {
      askForFile('The gallery ' + name + ' could not be loaded from the web site (' + error.message + '). ' +
        'Upload it beside this page, or choose the file here.');
    });
  }

  var place = document.getElementById('lumivue-page-player');
  if (!place || flashPlays()) return;
  if (document.body) run(place);
  else document.addEventListener('DOMContentLoaded', function () { run(place); });
})();
