// Automatic play: one photo on per the template's delay, round again or to the last photo as the
// template says. It announces 'playing' (true or false) whenever it starts or stops, and starts
// its delay anew after each 'rest' (the viewer moved the scene by hand).
(function (Lumivue) {
  'use strict';

  function create(motion, template, count, events) {
    var playing = false;
    var timer = 0;

    function schedule() {
      clearTimeout(timer);
      timer = setTimeout(advance, template.autoDelay * 1000);
    }

    // Cursor sensing left running would carry the scene on past the new photo and the focus with
    // it, so a step of play ends it until the cursor moves again.
    function advance() {
      if (motion.focus() === count - 1 && !template.autoLoop) {
        set(false);
        return;
      }
      motion.sense(0);
      motion.goTo(motion.focus() + 1);
      schedule();
    }

    function set(on) {
      playing = on && count > 1;
      clearTimeout(timer);
      if (playing) schedule();
      events.emit('playing', playing);
    }

    events.on('rest', function () {
      if (playing) schedule();
    });

    return {
      set: set,
      toggle: function () { set(!playing); },
      isPlaying: function () { return playing; },
      stop: function () {
        playing = false;
        clearTimeout(timer);
      }
    };
  }

  Lumivue.Autoplay = { create: create };
})(window.Lumivue = window.Lumivue || {});
