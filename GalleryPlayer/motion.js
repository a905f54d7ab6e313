// The scene's motion: where along the scene the camera stands (its position), which photo is
// the chosen one (the focus), and how the position moves from frame to frame: easing to a
// chosen photo, a flick's speed dying away, cursor sensing, automatic scrolling and dragging.
// It announces 'focus' (index) whenever another photo becomes the chosen one and 'rest' when
// the viewer moved the scene by hand (automatic play then starts its delay anew). It listens
// to 'playing' and 'viewing' (the large view open), during which automatic scrolling rests.
(function (Lumivue) {
  'use strict';

  // `scene` gives layout() and draw(position, focus); `template` the gallery's settings.
  function create(scene, template, count, calm, events) {
    var position = scene.layout().positionOf(0);
    var target = position;
    var velocity = 0;     // positions per second, from a flick
    var drifting = template.dragType === 'st_Auto' && !calm;
    var driftDirection = 1;
    var quietUntil = 0;   // automatic scrolling rests until then after the viewer's own moves
    var sensing = 0;      // cursor sensing speed
    var dragging = false;
    var focus = 0;
    var shownFocus = -1;
    var frameRequest = 0; // the animation frame asked for; 0 while nothing moves
    var lastFrame = 0;
    var playing = false;
    var viewing = false;

    function layout() {
      return scene.layout();
    }

    function wrap(index) {
      return ((index % count) + count) % count;
    }

    // The photo `delta` steps from `index`, or -1 past an end of a gallery that does not go round.
    function neighbour(index, delta) {
      var next = index + delta;
      if (next >= 0 && next < count) return next;
      return layout().wraps || template.autoLoop ? wrap(next) : -1;
    }

    function draw() {
      scene.draw(position, focus);
    }

    function showFocus() {
      if (focus === shownFocus) return;
      shownFocus = focus;
      events.emit('focus', focus);
    }

    function wake() {
      if (frameRequest) return;
      lastFrame = performance.now();
      frameRequest = requestAnimationFrame(frame);
    }

    function frame(now) {
      var dt = Math.min(0.1, Math.max(0, (now - lastFrame) / 1000));
      lastFrame = now;
      var moving = step(dt, now);
      draw();
      frameRequest = moving ? requestAnimationFrame(frame) : 0;
    }

    // Advances the position by one frame; true while anything still moves.
    function step(dt, now) {
      if (dragging) return true;
      var speed = velocity + sensing;
      // automatic scrolling rests while automatic play moves the scene, so the two never fight
      if (drifting && !playing && !sensing && now >= quietUntil && !viewing) speed += 0.3 * driftDirection;
      if (speed) {
        position += speed * dt;
        velocity *= Math.exp(-dt * 3);
        if (Math.abs(velocity) < 0.2) velocity = 0;
        if (!layout().wraps) {
          if (position <= 0 || position >= layout().last) {
            position = Math.min(layout().last, Math.max(0, position));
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
      var own = layout().positionOf(focus);
      if (layout().wraps ? wrap(own) !== wrap(front) : own !== front) {
        focus = layout().indexAt(front);
        showFocus();
      }
    }

    // Moves to photo `index`: eased, or at once where `instant` or the viewer asks for calm.
    function goTo(index, instant) {
      var wraps = layout().wraps;
      index = wraps || template.autoLoop ? wrap(index) : Math.min(count - 1, Math.max(0, index));
      var wanted = layout().positionOf(index);
      if (wraps) {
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
    }

    // The viewer moved the scene: automatic scrolling rests a while.
    function rest() {
      quietUntil = performance.now() + 5000;
      events.emit('rest');
    }

    events.on('playing', function (on) {
      playing = on;
      if (!playing && drifting) wake();
    });
    events.on('viewing', function (open) { viewing = open; });

    return {
      focus: function () { return focus; },
      position: function () { return position; },
      neighbour: neighbour,
      goTo: goTo,
      rest: rest,
      go: function (delta) {
        rest();
        goTo(focus + delta);
      },
      // Shows the first focus and sets automatic scrolling going where the template asks for it.
      start: function () {
        showFocus();
        if (drifting) wake();
      },
      // After the layout changed: the same photo in front, standing still.
      relayout: function (newLayout) {
        position = target = newLayout.positionOf(focus);
        velocity = 0;
        return position;
      },
      draw: draw,
      // A drag holds the scene at the pointer's `at` position (a little past the ends of a
      // scene that does not go round); its end lets it go with `speed` (positions per second,
      // null for a pointer that stopped before it let go).
      startDrag: function () {
        dragging = true;
        rest();
      },
      dragTo: function (at) {
        position = layout().wraps ? at : Math.min(layout().last + 0.3, Math.max(-0.3, at));
        followPosition();
        wake();
      },
      endDrag: function (speed) {
        dragging = false;
        if (!calm && speed !== null) velocity = Math.max(-8, Math.min(8, speed));
        target = Math.round(position);
        wake();
      },
      // A second finger ends the drag where it is; the scene eases back to the chosen photo.
      cancelDrag: function () { dragging = false; },
      isDragging: function () { return dragging; },
      // Cursor sensing: the scene moves at `speed` until told otherwise.
      sense: function (speed) {
        sensing = speed;
        if (sensing) {
          rest();
          wake();
        }
      },
      stopSensing: function () {
        if (!sensing) return;
        sensing = 0;
        target = Math.round(position);
        wake();
      },
      stop: function () {
        cancelAnimationFrame(frameRequest);
        frameRequest = 0;
      }
    };
  }

  Lumivue.Motion = { create: create };
})(window.Lumivue = window.Lumivue || {});
