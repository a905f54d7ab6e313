// How the gallery player's parts talk to each other and to the page. Every part of the player
// is a classic script that adds itself to one global object, Lumivue, in the order the page
// loads them; this one comes first and gives the two pieces every part uses:
//   Events     a small on/emit object: a part announces what happened ('focus', 'playing' …)
//              and the others that care react, so no part reaches into another's state;
//   Listeners  a bag for DOM listeners: a view adds each listener through it and, when it
//              closes, removes everything it added with one call.
(function (root, factory) {
  var api = factory();
  if (typeof module === 'object' && module.exports) module.exports = api;
  else {
    var Lumivue = root.Lumivue = root.Lumivue || {};
    Lumivue.Events = api.Events;
    Lumivue.Listeners = api.Listeners;
    Lumivue.Gesture = api.Gesture;
  }
})(this, function () {
  'use strict';

  // Handlers run in the order they were added. One removed while an event is being delivered
  // is not called for it any more; one added meanwhile waits for the next event. A handler that
  // throws does not keep the others from running: the error is reported once they have run.
  function Events() {
    var handlers = {};

    function off(name, handler) {
      var list = handlers[name];
      if (!list) return;
      var at = list.indexOf(handler);
      if (at >= 0) list.splice(at, 1);
    }

    // Calls `handler(…)` with the arguments of each later emit of `name`; returns a function
    // that stops it.
    function on(name, handler) {
      if (typeof handler !== 'function') throw new TypeError('Events.on(' + name + ') needs a function');
      (handlers[name] = handlers[name] || []).push(handler);
      return function () { off(name, handler); };
    }

    function emit(name) {
      var list = handlers[name];
      if (!list || !list.length) return;
      var args = Array.prototype.slice.call(arguments, 1);
      var failure = null;
      list.slice().forEach(function (handler) {
        if (list.indexOf(handler) < 0) return; // removed by an earlier handler of this event
        try {
          handler.apply(null, args);
        } catch (error) {
          failure = failure || error;
        }
      });
      if (failure) throw failure;
    }

    return { on: on, off: off, emit: emit };
  }

  // Remembers every listener added through it, so that the view that owns it can remove them
  // all when it closes. A bag that has been cleared stays usable: a view that opens again adds
  // its listeners anew.
  function Listeners() {
    var added = [];

    function add(target, type, handler, options) {
      target.addEventListener(type, handler, options);
      added.push({ target: target, type: type, handler: handler, capture: captures(options) });
    }

    function removeAll() {
      var all = added;
      added = [];
      all.forEach(function (entry) {
        entry.target.removeEventListener(entry.type, entry.handler, { capture: entry.capture });
      });
    }

    return { add: add, removeAll: removeAll, count: function () { return added.length; } };
  }

  // removeEventListener matches a listener by its capture flag alone.
  function captures(options) {
    return typeof options === 'boolean' ? options : !!(options && options.capture);
  }

  // Where a viewer's gesture ('gesture' events) was made. Music and full screen wait for the
  // first one where the browser asks so; only one on the scene itself takes up the offer to play
  // in full screen, and the full screen button's own click also starts music that has not begun.
  var Gesture = Object.freeze({ SCENE: 'scene', CONTROLS: 'controls', FULL_SCREEN: 'full screen' });

  return { Events: Events, Listeners: Listeners, Gesture: Gesture };
});
