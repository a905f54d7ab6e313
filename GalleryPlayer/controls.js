// The controls at the scene's foot: the caption bar (which photo of how many, its caption) and
// the buttons to step and to play. Music and full screen add their own buttons to the bar.
(function (Lumivue) {
  'use strict';

  var Elements = Lumivue.Elements;
  var element = Elements.element;

  // Builds the bar into the gallery's `root`. `motion` steps the scene, `autoplay` plays it.
  function create(root, photos, motion, autoplay, events, listeners) {
    var count = photos.length;
    var captionBar = element('div', 'caption-bar', root);
    captionBar.setAttribute('aria-live', 'polite');
    var counter = element('span', 'counter', captionBar);
    var captionText = element('span', 'caption', captionBar);

    var bar = element('div', 'controls', root);
    var previousButton = Elements.iconButton(bar, 'previous', 'previous', 'Previous photo');
    var playButton = Elements.iconButton(bar, 'play', 'play', 'Play');
    var nextButton = Elements.iconButton(bar, 'next', 'next', 'Next photo');

    events.on('focus', function (focus) {
      counter.textContent = (focus + 1) + ' / ' + count;
      captionText.textContent = photos[focus].caption;
      previousButton.disabled = motion.neighbour(focus, -1) < 0;
      nextButton.disabled = motion.neighbour(focus, 1) < 0;
    });
    events.on('playing', function (playing) {
      Elements.setIcon(playButton, playing ? 'pause' : 'play');
      Elements.label(playButton, playing ? 'Pause' : 'Play');
    });

    listeners.add(previousButton, 'click', function () { motion.go(-1); });
    listeners.add(nextButton, 'click', function () { motion.go(1); });
    listeners.add(playButton, 'click', autoplay.toggle);
    listeners.add(bar, 'pointerdown', function () { events.emit('gesture', Lumivue.Gesture.CONTROLS); });

    return {
      bar: bar,
      // The top of the band the caption bar and the buttons take at the window's foot.
      bandTop: function () {
        return Math.min(captionBar.getBoundingClientRect().top, bar.getBoundingClientRect().top);
      }
    };
  }

  Lumivue.Controls = { create: create };
})(window.Lumivue = window.Lumivue || {});
