// The web page's own player: where no Flash player runs (every current browser), the page plays
// the movie beside it in the gallery player carried inside the page. Over http(s) the movie is
// fetched at once by the link the page's markup already has; a page opened from the disk may not
// read a neighbouring file, so there it asks for the movie with one click and says why.
//
// The gallery player's style sheet and its own page script are carried as the addresses in
// `data-style` and `data-player`; the script is started only once the gallery data is in the page,
// so it finds an ordinary gallery to play. Where a Flash player does run, none of this happens.
(function (Lumivue) {
  'use strict';

  var Movie = Lumivue.Movie;

  function flashPlays() {
    var type = navigator.mimeTypes && navigator.mimeTypes['application/x-shockwave-flash'];
    return !!(type && type.enabledPlugin);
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
    var data = Lumivue.Elements.element('script', '', document.head);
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
    var style = Lumivue.Elements.element('link', '', document.head);
    style.rel = 'stylesheet';
    style.href = place.getAttribute('data-style');

    var name = shownName(link);
    var title = name.replace(/\.[^.]*$/, '');
    var opener = Lumivue.Opener.create({
      heading: document.title || title,
      choose: 'Choose ' + name + '\u2026',
      inputId: 'lumivue-movie-file',
      open: open
    });
    opener.text.style.maxWidth = '36em';

    // The page plays one movie: once it is open, the opener and its drop zone go.
    function open(bytes) {
      return Movie.readMovie(new Uint8Array(bytes), { title: document.title || title }).then(function (result) {
        opener.close();
        startPlayer(Movie.withBlobAddresses(result), place.getAttribute('data-player'));
      }).catch(function (error) {
        opener.report(error.name === 'MovieError' ? error.message : 'This file is not a gallery published by Lumivue.');
      });
    }

    function askForFile(why) {
      opener.text.textContent = why;
      opener.choose.hidden = false;
    }

    if (!/^https?:$/.test(location.protocol)) {
      askForFile('This page plays the gallery in ' + name + ', the file beside it. A page opened from your ' +
        'disk may not read other files by itself, so choose ' + name + ' once (or drop it here).');
      return;
    }
    opener.choose.hidden = true;
    opener.text.textContent = 'Loading ' + name + '\u2026';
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
})(window.Lumivue = window.Lumivue || {});
