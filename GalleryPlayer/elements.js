// The player's elements: plain elements, buttons drawn with one of the player's icons, and
// messages to the viewer. The scene, its controls, the large view and the opener all build
// their parts with these, so every button looks and is labelled the same way.
(function (Lumivue) {
  'use strict';

  // Paths of a 24 × 24 box, drawn with the style sheet's stroke (or fill, for play and pause).
  var ICONS = {
    previous: 'M15 5 8 12l7 7',
    next: 'M9 5l7 7-7 7',
    play: 'M8 5v14l11-7z',
    pause: 'M7 5h4v14H7zM13 5h4v14h-4z',
    soundOn: 'M4 9h4l5-4v14l-5-4H4zM16 8a5 5 0 0 1 0 8M18.5 5.5a8.5 8.5 0 0 1 0 13',
    soundOff: 'M4 9h4l5-4v14l-5-4H4zM16 9l6 6M22 9l-6 6',
    fullScreen: 'M4 9V4h5M20 9V4h-5M4 15v5h5M20 15v5h-5',
    close: 'M6 6l12 12M18 6 6 18',
    index: 'M4 4h6v6H4zM14 4h6v6h-6zM4 14h6v6H4zM14 14h6v6h-6z',
    share: 'M12 15V3M7.5 7.5 12 3l4.5 4.5M5 12v8h14v-8',
    download: 'M12 3v12M7.5 10.5 12 15l4.5-4.5M5 20h14'
  };

  function element(tag, className, parent) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (parent) parent.appendChild(node);
    return node;
  }

  function setIcon(control, name) {
    control.innerHTML = '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="' + ICONS[name] + '"/></svg>';
  }

  // The name a screen reader says and the tip a mouse shows.
  function label(control, text) {
    control.setAttribute('aria-label', text);
    control.title = text;
  }

  function iconButton(parent, className, icon, text) {
    var button = element('button', 'control ' + className, parent);
    button.type = 'button';
    setIcon(button, icon);
    label(button, text);
    return button;
  }

  // A message box announced to screen readers, in `parent` or else in the middle of the page.
  function showMessage(text, parent) {
    var box = element('div', 'message', parent || document.body);
    box.setAttribute('role', 'alert');
    element('p', '', box).textContent = text;
    return box;
  }

  Lumivue.Elements = { element: element, setIcon: setIcon, label: label, iconButton: iconButton, showMessage: showMessage };
})(window.Lumivue = window.Lumivue || {});
