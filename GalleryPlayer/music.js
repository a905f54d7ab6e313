// The gallery's music: an audio element fetched only once it plays, started at once where the
// browser lets it and else at the viewer's first gesture, and the button that turns it off.
(function (Lumivue) {
  'use strict';

  var Elements = Lumivue.Elements;

  // Adds the music to `root` and its button to the controls' `bar`; a gallery without music gets
  // an object that does nothing.
  function create(music, root, bar, listeners) {
    if (!music.src) return { start: function () {}, stop: function () {} };
    var audio = Elements.element('audio', 'music', root);
    audio.src = music.src;
    audio.preload = 'none'; // fetched once it plays, not before the photos
    audio.loop = music.loop;
    var button = Elements.iconButton(bar, 'mute', 'soundOn', 'Sound off');

    function start() {
      if (!audio.muted && audio.paused) audio.play().catch(function () {});
    }

    function setMuted(muted) {
      audio.muted = muted;
      Elements.setIcon(button, muted ? 'soundOff' : 'soundOn');
      Elements.label(button, muted ? 'Sound on' : 'Sound off');
      if (!muted) start();
    }

    listeners.add(button, 'click', function () { setMuted(!audio.muted); });
    // the browser may wait for a gesture: the gesture starts it again
    audio.play().catch(function () {});

    return { start: start, stop: function () { audio.pause(); } };
  }

  Lumivue.Music = { create: create };
})(window.Lumivue = window.Lumivue || {});
