// What the viewer does to the scene: drag or flick it with a mouse, a pen or a finger, spread two
// fingers to open the large view, turn the wheel, move the cursor (cursor sensing) and press keys.
// Each gesture on the scene and each key is announced as a 'gesture' first (music and full
// screen wait for one).
(function (Lumivue) {
  'use strict';

  // `scene` gives the stage box and its size, `motion` moves it, `viewer` is the large view;
  // `openPhoto(index)` opens a photo in the large view from where the scene stands.
  function create(scene, motion, autoplay, viewer, settings, events, listeners) {
    var box = scene.box;
    var pointers = {};
    var pressed = null;   // where the first pointer went down: { x, y, position, photo }
    var lastMove = null;
    var pinchStart = 0;
    var wheelSum = 0;

    function pointerCount() {
      return Object.keys(pointers).length;
    }

    function spread() {
      var list = Object.keys(pointers).map(function (id) { return pointers[id]; });
      return list.length < 2 ? 0 : Math.hypot(list[0].x - list[1].x, list[0].y - list[1].y);
    }

    // Stage pixels dragged for one step of the position.
    function stepPixels() {
      return scene.size().width * 0.28;
    }

    function down(event) {
      if (event.button > 0) return;
      events.emit('gesture', Lumivue.Gesture.SCENE);
      pointers[event.pointerId] = { x: event.clientX, y: event.clientY };
      if (pointerCount() === 2) {
        pinchStart = spread();
        motion.cancelDrag();
        return;
      }
      pressed = { x: event.clientX, y: event.clientY, position: motion.position(), photo: scene.photoAt(event.target) };
      lastMove = { x: event.clientX, time: event.timeStamp, speed: 0 };
      box.setPointerCapture(event.pointerId);
    }

    function move(event) {
      if (pointers[event.pointerId]) pointers[event.pointerId] = { x: event.clientX, y: event.clientY };
      if (pointerCount() === 2) {
        if (pinchStart && spread() / pinchStart > 1.35) {
          pinchStart = 0;
          viewer.show(motion.focus());
        }
        return;
      }
      if (pressed && pointers[event.pointerId]) {
        var dx = event.clientX - pressed.x;
        if (!motion.isDragging() && Math.abs(dx) > 6) {
          motion.startDrag();
          box.classList.add('dragging');
        }
        if (motion.isDragging()) {
          var dt = Math.max(1, event.timeStamp - lastMove.time) / 1000;
          lastMove = { x: event.clientX, time: event.timeStamp, speed: -(event.clientX - lastMove.x) / stepPixels() / dt };
          motion.dragTo(pressed.position - dx / stepPixels());
        }
        return;
      }
      if (settings.dragType === 'st_Influence' && event.pointerType === 'mouse' && !settings.calm) {
        var rect = box.getBoundingClientRect();
        var offset = ((event.clientX - rect.left) / rect.width - 0.5) * 2;
        motion.sense(Math.abs(offset) < 0.3 ? 0 : Math.sign(offset) * (Math.abs(offset) - 0.3) / 0.7 * 2.5);
      }
    }

    function release(event) {
      delete pointers[event.pointerId];
      if (!pressed || pointerCount() > 0) return;
      var was = pressed;
      pressed = null;
      box.classList.remove('dragging');
      if (motion.isDragging()) {
        // a pointer that still moved when it let go flicks the scene on
        motion.endDrag(event.timeStamp - lastMove.time < 80 ? lastMove.speed : null);
        return;
      }
      if (event.type === 'pointerup' && was.photo >= 0) settings.openPhoto(was.photo);
    }

    function wheel(event) {
      event.preventDefault();
      wheelSum += Math.abs(event.deltaX) > Math.abs(event.deltaY) ? event.deltaX : event.deltaY;
      if (Math.abs(wheelSum) >= 50) {
        motion.go(wheelSum > 0 ? 1 : -1);
        wheelSum = 0;
      }
    }

    // The scene's keys; the large view, while open, takes them itself.
    function key(event) {
      events.emit('gesture', Lumivue.Gesture.SCENE);
      if (event.altKey || event.ctrlKey || event.metaKey || viewer.isOpen()) return;
      var onButton = event.target.closest && event.target.closest('button, a, input');
      var name = event.key;
      if (name === 'ArrowRight' || name === 'ArrowDown') motion.go(1);
      else if (name === 'ArrowLeft' || name === 'ArrowUp') motion.go(-1);
      else if (name === 'Home') { motion.rest(); motion.goTo(0); }
      else if (name === 'End') { motion.rest(); motion.goTo(settings.count - 1); }
      else if (name === 'Enter' && !onButton) viewer.show(motion.focus());
      else if (name === ' ' && !onButton) autoplay.toggle();
      else return;
      event.preventDefault();
    }

    listeners.add(box, 'pointerdown', down);
    listeners.add(box, 'pointermove', move);
    listeners.add(box, 'pointerup', release);
    listeners.add(box, 'pointercancel', release);
    listeners.add(box, 'pointerleave', motion.stopSensing);
    listeners.add(box, 'wheel', wheel, { passive: false });
    listeners.add(document, 'keydown', key);
  }

  Lumivue.Input = { create: create };
})(window.Lumivue = window.Lumivue || {});
