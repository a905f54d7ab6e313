// Where each template puts its photos in 3D and where its camera stands. Coordinates are the
// page's own: x to the right, y down, z towards the viewer, in stage pixels, the origin at the
// stage's centre. A placement { x, y, z, ry, rx, w, h } is a photo's centre, its turn about the
// vertical then the horizontal axis (radians) and its size; a camera { x, y, z, ry, rx } is the
// eye's position and turn (turned 0 it looks along -z). The eye sits `perspective` pixels in
// front of the picture plane, so a photo that far ahead shows at its own size.
//
// A scene moves along one number, its position: the column of the wall, the face of the cube,
// the photo of the other templates. Fractions are the moments between two photos.
(function (root, factory) {
  var api = factory();
  if (typeof module === 'object' && module.exports) module.exports = api;
  else (root.Lumivue = root.Lumivue || {}).Layouts = api;
})(this, function () {
  'use strict';

  var PI = Math.PI;
  var RATIO = 4 / 3; // the published photo box
  var AHEAD_BAYS = 6; // how far down the hall its floor, ceiling and walls are drawn
  var PLANK = 65;     // the width of the hall's floor boards

  function clamp(value, low, high) {
    return Math.min(high, Math.max(low, value));
  }

  // The photo's size inside its box, keeping its own proportions ("contain").
  function fitInBox(boxWidth, boxHeight, aspect) {
    if (!(aspect > 0)) aspect = RATIO;
    return aspect > boxWidth / boxHeight
      ? { w: boxWidth, h: boxWidth / aspect }
      : { w: boxHeight * aspect, h: boxHeight };
  }

  // A camera `distance` away from `target`, looking at it turned by ry and rx.
  function orbit(target, ry, rx, distance) {
    var look = direction(ry, rx);
    return { x: target.x - look.x * distance, y: target.y - look.y * distance, z: target.z - look.z * distance, ry: ry, rx: rx };
  }

  // The unit vector a camera turned by ry, rx looks along.
  function direction(ry, rx) {
    return { x: -Math.sin(ry) * Math.cos(rx), y: Math.sin(rx), z: -Math.cos(ry) * Math.cos(rx) };
  }

  function lerp(a, b, t) {
    return a + (b - a) * t;
  }

  function mixCameras(a, b, t) {
    return { x: lerp(a.x, b.x, t), y: lerp(a.y, b.y, t), z: lerp(a.z, b.z, t), ry: lerp(a.ry, b.ry, t), rx: lerp(a.rx, b.rx, t) };
  }

  // The eye's distance from the picture plane. It follows the stage's larger extent, so that a
  // tall phone screen sees the scene as calmly as a wide one rather than through a fish-eye.
  function eyeDistance(stage) {
    return Math.max(stage.width, stage.height * 0.75) * 1.1;
  }

  // How much taller than wide the stage is (0 for square or wide stages, 1 for a 1:2 phone).
  function tallness(stage) {
    return clamp(stage.height / stage.width - 1, 0, 1);
  }

  // ---- The six templates ------------------------------------------------------------------------

  // Photo Wall: columns of photos on the inside of a cylinder around the viewer; the wall turns.
  // A tall stage stacks more rows, so that each photo keeps a good share of the width.
  function wall(count, stage, aspect) {
    var rows = Math.min(count, (count <= 4 ? 1 : count <= 12 ? 2 : 3) + Math.round(tallness(stage) * 2));
    var boxHeight = Math.min(stage.height * [0.5, 0.36, 0.255, 0.19, 0.152][rows - 1], stage.width * 0.72 / RATIO);
    var boxWidth = boxHeight * RATIO;
    var gap = boxHeight * 0.1;
    var columns = Math.ceil(count / rows);
    var pitch = boxWidth + gap;
    var perspective = eyeDistance(stage);
    var radius = Math.max(stage.width * 0.8, columns * pitch / (2 * PI) * 1.05);
    var step = pitch / radius;
    return {
      perspective: perspective,
      fit: 'contain',
      last: columns - 1,
      positionOf: function (index) { return Math.floor(index / rows); },
      indexAt: function (position) { return Math.min(count - 1, Math.round(clamp(position, 0, columns - 1)) * rows); },
      place: function (index) {
        var angle = Math.floor(index / rows) * step;
        var size = fitInBox(boxWidth, boxHeight, aspect(index));
        return { x: radius * Math.sin(angle), y: (index % rows - (rows - 1) / 2) * (boxHeight + gap), z: -radius * Math.cos(angle),
                 ry: -angle, rx: 0, w: size.w, h: size.h };
      },
      // The camera keeps the wall's ends at the stage's edges (a short wall stands in the middle),
      // so no view is half empty; the chosen column may then stand off the middle.
      camera: function (position) {
        var end = (columns - 1) * step;
        var margin = (stage.width / 2 - pitch * 0.75) / radius;
        var angle = end <= 2 * margin ? end / 2 : clamp(position * step, margin, end - margin);
        return orbit({ x: radius * Math.sin(angle), y: 0, z: -radius * Math.cos(angle) }, -angle, 0, perspective);
      }
    };
  }

  // Cube: one photo on each side face; turning to the next photo turns the cube a quarter.
  function cube(count, stage) {
    var side = Math.min(stage.height * 0.6, stage.width * (0.45 + tallness(stage) * 0.2));
    var face = side * 0.98; // a hair inside the edges, so neighbouring faces never touch
    var perspective = eyeDistance(stage);
    var tilt = 0.2;
    return {
      perspective: perspective,
      fit: 'cover',
      last: count - 1,
      live: function (position) { return around(position, 2, count); },
      positionOf: function (index) { return index; },
      indexAt: function (position) { return Math.round(clamp(position, 0, count - 1)); },
      place: function (index, position) {
        if (Math.abs(index - position) >= 2) return null; // four faces: never two photos on one
        var angle = index * PI / 2;
        return { x: side / 2 * Math.sin(angle), y: 0, z: side / 2 * Math.cos(angle), ry: angle, rx: 0, w: face, h: face };
      },
      camera: function (position) {
        // seen a little from the side, so two faces and the top show at rest
        return orbit({ x: 0, y: 0, z: 0 }, position * PI / 2 + 0.3, tilt, side / 2 + perspective * 1.15);
      },
      decor: function () {
        return [
          { name: 'cube-top', x: 0, y: -side / 2, z: 0, ry: 0, rx: PI / 2, w: side, h: side },
          { name: 'cube-bottom', x: 0, y: side / 2, z: 0, ry: 0, rx: -PI / 2, w: side, h: side }
        ];
      }
    };
  }

  // Carousel: a ring of photos facing out, seen from a little above; the ring turns.
  function carousel(count, stage, aspect) {
    var boxHeight = Math.min(stage.height * 0.42, stage.width * 0.7 / RATIO);
    var boxWidth = boxHeight * RATIO;
    var pitch = boxWidth * 1.18;
    var radius = Math.max(stage.width * 0.4, count * pitch / (2 * PI));
    var perspective = eyeDistance(stage);
    var step = 2 * PI / count;
    function point(angle) {
      return { x: radius * Math.sin(angle), y: 0, z: radius * Math.cos(angle) };
    }
    return {
      perspective: perspective,
      fit: 'contain',
      last: count - 1,
      wraps: true,
      seeThrough: true, // the far side of the ring shows, dimmed, through the middle
      positionOf: function (index) { return index; },
      indexAt: function (position) { return ((Math.round(position) % count) + count) % count; },
      place: function (index) {
        var spot = point(index * step);
        var size = fitInBox(boxWidth, boxHeight, aspect(index));
        return { x: spot.x, y: spot.y, z: spot.z, ry: index * step, rx: 0, w: size.w, h: size.h };
      },
      camera: function (position) {
        return orbit(point(position * step), position * step, 0.24, perspective * 1.1);
      }
    };
  }

  // Gallery Hall: photos hung on both walls of a long hall; the visitor walks down it and turns
  // to each photo in turn, left then right.
  function hall(count, stage, aspect) {
    var boxHeight = Math.min(stage.height * 0.42, stage.width * 0.62 / RATIO);
    var boxWidth = boxHeight * RATIO;
    var spacing = boxWidth * 1.35;
    var perspective = eyeDistance(stage);
    // about 35 degrees towards the wall, so the hall's depth shows beside the photo; a narrow
    // screen faces the wall more, or the photo would be seen too much from the side
    var turn = 0.6 + tallness(stage) * 0.4;
    // wide enough that the visitor, stepped back from a photo, still stands inside the hall
    var half = Math.max(stage.width * 0.55, Math.sin(turn) * perspective * 0.9 * 0.6);
    var eye = -stage.height * 0.04;
    function side(index) { return index % 2 ? 1 : -1; }
    function still(index) {
      var s = side(index);
      return orbit({ x: s * half, y: eye, z: -Math.floor(index / 2) * spacing }, -s * turn, 0, perspective * 0.9);
    }
    return {
      perspective: perspective,
      fit: 'contain',
      last: count - 1,
      positionOf: function (index) { return index; },
      indexAt: function (position) { return Math.round(clamp(position, 0, count - 1)); },
      place: function (index) {
        var s = side(index);
        var size = fitInBox(boxWidth, boxHeight, aspect(index));
        return { x: s * half, y: eye, z: -Math.floor(index / 2) * spacing, ry: -s * PI / 2, rx: 0, w: size.w, h: size.h };
      },
      camera: function (position) {
        var p = clamp(position, 0, count - 1);
        var from = Math.floor(p);
        return from >= count - 1 ? still(count - 1) : mixCameras(still(from), still(from + 1), p - from);
      },
      // photos beyond the drawn stretch of hall would hang in the dark
      within: function (index, position) {
        var ahead = Math.floor(index / 2) - Math.floor(clamp(position, 0, count - 1) / 2);
        return ahead >= -3 && ahead < AHEAD_BAYS;
      },
      // The end wall, when it is near enough to see; it carries the background picture.
      decor: function (position) {
        var bay = Math.floor(clamp(position, 0, count - 1) / 2);
        var end = Math.ceil(count / 2); // the bay of the end wall
        if (end >= bay + AHEAD_BAYS) return [];
        var walls = hallWalls();
        return [{ name: 'hall-end', x: 0, y: (walls.floor + walls.top) / 2, z: -(end - 0.5) * spacing, ry: 0, rx: 0,
                  w: half * 2 + 4, h: walls.floor - walls.top }];
      },
      // Floor, ceiling and walls as flat shapes for the page to paint behind the photos: the
      // stretch of hall from behind the visitor to the end wall or a few bays ahead. Painted
      // rather than built of 3D planes, which browsers without a GPU draw very slowly.
      scenery: function (position) {
        var bay = Math.floor(clamp(position, 0, count - 1) / 2);
        var end = Math.ceil(count / 2);
        var walls = hallWalls();
        var near = -(bay - 3) * spacing;
        var far = -(Math.min(end - 0.5, bay + AHEAD_BAYS)) * spacing;
        function across(y, z0, z1, x0, x1) {
          return [{ x: x0, y: y, z: z0 }, { x: x1, y: y, z: z0 }, { x: x1, y: y, z: z1 }, { x: x0, y: y, z: z1 }];
        }
        function along(x, y0, y1) {
          return [{ x: x, y: y0, z: near }, { x: x, y: y0, z: far }, { x: x, y: y1, z: far }, { x: x, y: y1, z: near }];
        }
        var shapes = [
          { name: 'ceiling', points: across(walls.ceiling, near, far, -half, half) },
          { name: 'floor', points: across(walls.floor, near, far, -half, half) },
          { name: 'wall', points: along(-half, walls.top, walls.floor) },
          { name: 'wall', points: along(half, walls.top, walls.floor) },
          { name: 'skirting', points: along(-half, walls.floor - stage.height * 0.05, walls.floor) },
          { name: 'skirting', points: along(half, walls.floor - stage.height * 0.05, walls.floor) }
        ];
        // boards along the hall, and a bar of light across the ceiling every half bay
        for (var x = -half + PLANK; x < half; x += PLANK)
          shapes.push({ name: 'plank', points: [{ x: x, y: walls.floor, z: near }, { x: x, y: walls.floor, z: far }] });
        for (var z = near - spacing / 4; z > far; z -= spacing / 2)
          shapes.push({ name: 'light', points: across(walls.ceiling, z + spacing * 0.02, z - spacing * 0.02, -half, half) });
        return shapes;
      }
    };

    function hallWalls() {
      var floor = stage.height * 0.42;
      var ceiling = -stage.height * 0.52;
      return { floor: floor, ceiling: ceiling, top: ceiling - stage.height * 0.3 };
    }
  }

  // Simple Slides: one photo large in front, its neighbours smaller and further back at the sides.
  function slides(count, stage, aspect) {
    var boxHeight = Math.min(stage.height * 0.72, stage.width * (0.62 + tallness(stage) * 0.2) / RATIO);
    var boxWidth = boxHeight * RATIO;
    var pitch = boxWidth * 1.12;
    var perspective = eyeDistance(stage);
    var back = stage.height * 0.9;
    return {
      perspective: perspective,
      fit: 'contain',
      last: count - 1,
      live: function (position) { return around(position, 3, count); },
      positionOf: function (index) { return index; },
      indexAt: function (position) { return Math.round(clamp(position, 0, count - 1)); },
      place: function (index, position) {
        var offset = index - position;
        if (Math.abs(offset) >= 3) return null;
        var size = fitInBox(boxWidth, boxHeight, aspect(index));
        var near = Math.max(-1, Math.min(1, offset));
        return { x: offset * pitch * 1.35, y: 0, z: -Math.abs(near) * back, ry: -near * 0.3, rx: 0, w: size.w, h: size.h };
      },
      camera: function () {
        return { x: 0, y: 0, z: perspective, ry: 0, rx: 0 };
      }
    };
  }

  // Mosaic: tiles of two sizes fitted together on a plane seen at a slight slant; the chosen tile
  // lifts out of it. Also the calm flat layout for viewers who ask for reduced motion (`flat`: one
  // tile size, no slant, no lift).
  function mosaic(count, stage, aspect, flat) {
    var smallest = Math.min(stage.height / 6.5 * RATIO, stage.width * 0.8 / 3);
    // As many columns as keep the mosaic about as wide as the stage, but no tile under the smallest size.
    function columnsFor(cells) {
      var columns = Math.max(1, Math.round(Math.sqrt(cells * stage.width / stage.height / RATIO)));
      var width = Math.min(stage.width * 0.84 / columns, stage.height * 0.82 / Math.ceil(cells / columns) * RATIO);
      return width < smallest ? Math.max(1, Math.floor(stage.width * 0.84 / smallest)) : columns;
    }
    // Every fifth photo takes four tiles, but not near the end, where it would leave holes.
    var bigs = flat || count < 5 ? 0 : Math.ceil((count - 3) / 5);
    var columns = columnsFor(count + 3 * bigs);
    if (columns < 3) {
      bigs = 0;
      columns = columnsFor(count);
    }
    var spots = fitTiles(count, columns, function (index) { return bigs > 0 && index % 5 === 0 && index < count - 3; });
    var rows = spots.reduce(function (most, spot) { return Math.max(most, spot.row + spot.size); }, 0);
    var tileWidth = Math.max(smallest, Math.min(stage.width * 0.84 / columns, stage.height * 0.82 / rows * RATIO));
    var tileHeight = tileWidth / RATIO;
    var gap = tileWidth * 0.06;
    var perspective = eyeDistance(stage);
    var lift = flat ? 0 : Math.min(tileHeight * 0.6, perspective * 0.06); // never so close it outgrows the stage
    var reach = Math.max(0, (rows * tileHeight - stage.height * 0.82) / 2); // how far the camera pans
    function centre(index) {
      var spot = spots[index];
      return { x: (spot.column + spot.size / 2 - columns / 2) * tileWidth, y: (spot.row + spot.size / 2 - rows / 2) * tileHeight };
    }
    return {
      perspective: perspective,
      fit: 'cover',
      last: count - 1,
      live: function (position) { return lift ? around(position, 1, count) : []; },
      positionOf: function (index) { return index; },
      indexAt: function (position) { return Math.round(clamp(position, 0, count - 1)); },
      place: function (index, position) {
        var spot = centre(index);
        var size = spots[index].size;
        var raised = lift && Math.round(position) === index;
        return { x: spot.x, y: spot.y, z: raised ? lift / size : 0, ry: 0, rx: 0, w: size * tileWidth - gap, h: size * tileHeight - gap };
      },
      camera: function (position) {
        var p = clamp(position, 0, count - 1);
        var spot = centre(Math.round(p));
        var y = clamp(spot.y, -reach, reach);
        if (flat) return { x: 0, y: y, z: perspective, ry: 0, rx: 0 };
        var sway = columns > 1 ? spot.x / (columns * tileWidth) * 0.12 : 0;
        return orbit({ x: 0, y: y, z: 0 }, -sway, 0.2, perspective);
      }
    };
  }

  // Fits `count` tiles, in order, into rows of `columns` cells: each into the first place where it
  // fits (a big tile takes two by two cells), so small tiles fill the holes big ones leave.
  function fitTiles(count, columns, big) {
    var taken = {};
    function free(row, column, size) {
      for (var r = row; r < row + size; ++r)
        for (var c = column; c < column + size; ++c)
          if (c >= columns || taken[r * columns + c]) return false;
      return true;
    }
    var spots = [];
    var first = 0; // the first cell that may still be free
    for (var i = 0; i < count; ++i) {
      var size = big(i) ? 2 : 1;
      for (var cell = first; ; ++cell) {
        var row = Math.floor(cell / columns), column = cell % columns;
        if (!free(row, column, size)) continue;
        for (var r = row; r < row + size; ++r)
          for (var c = column; c < column + size; ++c) taken[r * columns + c] = true;
        spots.push({ row: row, column: column, size: size });
        break;
      }
      while (taken[first]) ++first;
    }
    return spots;
  }

  // The whole photo indices within `reach` of the position.
  function around(position, reach, count) {
    var list = [];
    for (var i = Math.max(0, Math.ceil(position - reach)); i <= Math.min(count - 1, Math.floor(position + reach)); ++i) list.push(i);
    return list;
  }

  var BUILDERS = [wall, cube, carousel, hall, slides, mosaic];

  // The scene of template `id` (an unknown id gives the wall) for `count` photos on a stage of
  // { width, height }. `aspects` holds each photo's width / height (0 or missing: the 4:3 box).
  // `flat` asks for the calm layout whatever the template.
  function create(id, count, stage, aspects, flat) {
    count = Math.max(1, count);
    var aspect = function (index) { return aspects && aspects[index] > 0 ? aspects[index] : RATIO; };
    var scene = flat ? mosaic(count, stage, aspect, true) : (BUILDERS[id] || wall)(count, stage, aspect);
    scene.live = scene.live || function () { return []; };
    scene.decor = scene.decor || function () { return []; };
    scene.within = scene.within || function () { return true; };
    scene.wraps = scene.wraps === true;
    return scene;
  }

  // ---- Seeing the scene -------------------------------------------------------------------------

  function turnY(v, a) {
    var c = Math.cos(a), s = Math.sin(a);
    return { x: v.x * c + v.z * s, y: v.y, z: -v.x * s + v.z * c };
  }

  function turnX(v, a) {
    var c = Math.cos(a), s = Math.sin(a);
    return { x: v.x, y: v.y * c - v.z * s, z: v.y * s + v.z * c };
  }

  // The four corners of a placement in scene coordinates.
  function corners(place) {
    return [[-1, -1], [1, -1], [1, 1], [-1, 1]].map(function (c) {
      var v = turnY(turnX({ x: c[0] * place.w / 2, y: c[1] * place.h / 2, z: 0 }, place.rx), place.ry);
      return { x: v.x + place.x, y: v.y + place.y, z: v.z + place.z };
    });
  }

  // A scene point as the camera sees it: x right, y down, depth along its view.
  function view(point, camera) {
    var v = turnX(turnY({ x: point.x - camera.x, y: point.y - camera.y, z: point.z - camera.z }, -camera.ry), -camera.rx);
    return { x: v.x, y: v.y, depth: -v.z };
  }

  // Where a scene point shows on the stage (pixels from its top left), as the page's 3D transforms
  // draw it; `ahead` is false for points behind the eye.
  function project(point, camera, perspective, stage) {
    var v = view(point, camera);
    var scale = perspective / Math.max(v.depth, 1e-6);
    return { x: stage.width / 2 + v.x * scale, y: stage.height / 2 + v.y * scale, ahead: v.depth > 1, scale: scale };
  }

  // A flat shape (points in scene coordinates; two points make a line) as stage points, cut off
  // where it passes behind the eye. Empty when nothing of it is ahead.
  function projectShape(points, camera, perspective, stage) {
    var near = 10; // close enough; nearer points would land absurdly far off the stage
    var seen = points.map(function (point) { return view(point, camera); });
    var kept = [];
    var closed = seen.length > 2;
    for (var i = 0; i < seen.length; ++i) {
      var a = seen[i];
      if (a.depth >= near) kept.push(a);
      if (!closed && i === seen.length - 1) break;
      var b = seen[(i + 1) % seen.length];
      if ((a.depth >= near) !== (b.depth >= near)) {
        var t = (near - a.depth) / (b.depth - a.depth);
        kept.push({ x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t, depth: near });
      }
    }
    return kept.map(function (v) {
      return { x: stage.width / 2 + v.x * perspective / v.depth, y: stage.height / 2 + v.y * perspective / v.depth };
    });
  }

  function degrees(radians) {
    return (radians * 180 / PI).toFixed(3) + 'deg';
  }

  function px(value) {
    return value.toFixed(2) + 'px';
  }

  // The CSS transform that puts an element's centre at a placement.
  function placeTransform(place) {
    return 'translate3d(' + px(place.x) + ',' + px(place.y) + ',' + px(place.z) + ') rotateY(' + degrees(place.ry) + ') rotateX(' + degrees(place.rx) + ')';
  }

  // The CSS transform of the scene that makes the camera the page's eye.
  function cameraTransform(camera, perspective) {
    return 'translateZ(' + px(perspective) + ') rotateX(' + degrees(-camera.rx) + ') rotateY(' + degrees(-camera.ry) + ') translate3d(' +
      px(-camera.x) + ',' + px(-camera.y) + ',' + px(-camera.z) + ')';
  }

  return {
    create: create,
    corners: corners,
    project: project,
    projectShape: projectShape,
    placeTransform: placeTransform,
    cameraTransform: cameraTransform
  };
});
