// Full screen: the button that enters and leaves it and, where the template asks to play in full
// screen (the screen saver opens its gallery with #fullscreen), the offer that the viewer's first
// gesture on the scene takes up.
(function (Lumivue) {
  'use strict';

  var Elements = Lumivue.Elements;

  function create(template, bar, events, listeners) {
    // The screen saver opens its gallery with #fullscreen: full screen at the first gesture.
    var offered = template.fullPlay || location.hash === '#fullscreen';
    if (!document.fullscreenEnabled) return { takeOffer: function () {} };
    var button = Elements.iconButton(bar, 'full-screen', 'fullScreen', 'Full screen');
    if (offered) {
      button.classList.add('offer');
      Elements.element('span', 'offer-text', button).textContent = 'Full screen';
    }

    function toggle() {
      button.classList.remove('offer');
      if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
      else document.documentElement.requestFullscreen().catch(function () {});
    }

    listeners.add(button, 'click', function (event) {
      event.stopPropagation();
      events.emit('gesture', Lumivue.Gesture.FULL_SCREEN);
      toggle();
    });

    return {
      takeOffer: function () {
        if (offered && !document.fullscreenElement) toggle();
      }
    };
  }

  Lumivue.FullScreen = { create: create };
})(window.Lumivue = window.Lumivue || {});
