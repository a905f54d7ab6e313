// The opener: a page-filling zone that takes a published gallery movie dropped anywhere on the
// page or chosen with the file button, reads the file and hands its bytes on. The player's own
// page and the web page that plays its movie beside it both open movies through it.
(function (Lumivue) {
  'use strict';

  var Elements = Lumivue.Elements;
  var element = Elements.element;

  // Builds the zone at the end of the body. `options`:
  //   heading, text       the zone's title and its explaining paragraph
  //   choose, inputId     the file button's text and its input's id
  //   open(bytes, name)   reads the bytes of the file dropped or chosen (its name beside them)
  // Returns { zone, text, choose, report(message), hide(), close() }: report shows one message
  // at a time (in the zone, or in the page once the zone is hidden) and returns its box; hide
  // takes the zone off the page yet keeps taking dropped files; close ends both.
  function create(options) {
    var listeners = Lumivue.Listeners();
    var zone = element('main', 'opener', document.body);
    element('h1', '', zone).textContent = options.heading;
    var text = element('p', '', zone);
    text.textContent = options.text || '';
    var input = element('input', 'opener-file', zone);
    input.type = 'file';
    input.accept = '.swf,application/x-shockwave-flash';
    input.id = options.inputId;
    var choose = element('label', 'opener-choose', zone);
    choose.htmlFor = input.id;
    choose.textContent = options.choose;
    var status = null;

    function report(message) {
      if (status) status.remove();
      status = Elements.showMessage(message, zone.isConnected ? zone : null);
      return status;
    }

    function openFile(file) {
      if (!file) return;
      report('Opening ' + file.name + '\u2026');
      file.arrayBuffer().then(function (bytes) { return options.open(bytes, file.name); }, function () {
        report('The file ' + file.name + ' cannot be read.');
      });
    }

    listeners.add(input, 'change', function () { openFile(input.files[0]); });
    listeners.add(document, 'dragover', function (event) {
      event.preventDefault();
      zone.classList.add('dragging');
    });
    listeners.add(document, 'dragleave', function () { zone.classList.remove('dragging'); });
    listeners.add(document, 'drop', function (event) {
      event.preventDefault();
      zone.classList.remove('dragging');
      openFile(event.dataTransfer.files[0]);
    });

    function hide() {
      if (status) status.remove();
      status = null;
      zone.remove();
    }

    return {
      zone: zone,
      text: text,
      choose: choose,
      report: report,
      hide: hide,
      close: function () {
        hide();
        listeners.removeAll();
      }
    };
  }

  Lumivue.Opener = { create: create };
})(window.Lumivue = window.Lumivue || {});
