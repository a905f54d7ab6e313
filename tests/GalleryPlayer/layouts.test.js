// The six scenes: for small and large galleries the chosen photo shows whole on the stage, and no
// two photos in the scene cut into each other, wherever the scene stands.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const Layouts = require('../../GalleryPlayer/layouts.js');

const STAGES = [{ width: 960, height: 540 }, { width: 800, height: 800 }, { width: 390, height: 844 }, { width: 320, height: 568 },
  { width: 844, height: 390 }, { width: 3840, height: 2160 }];
const COUNTS = [1, 2, 12, 100, 500];
const NAMES = ['wall', 'cube', 'carousel', 'hall', 'slides', 'mosaic', 'flat'];

function sub(a, b) { return { x: a.x - b.x, y: a.y - b.y, z: a.z - b.z }; }
function dot(a, b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
function cross(a, b) { return { x: a.y * b.z - a.z * b.y, y: a.z * b.x - a.x * b.z, z: a.x * b.y - a.y * b.x }; }
function unit(a) { const l = Math.hypot(a.x, a.y, a.z); return { x: a.x / l, y: a.y / l, z: a.z / l }; }

// A placement as a thin box: centre, three axes and half sizes, a pixel smaller all round so
// that photos which only touch do not count.
function box(place) {
  const c = Layouts.corners(place);
  const u = unit(sub(c[1], c[0])), v = unit(sub(c[3], c[0]));
  return { centre: { x: place.x, y: place.y, z: place.z }, axes: [u, v, unit(cross(u, v))],
           half: [place.w / 2 - 1, place.h / 2 - 1, 0.01] };
}

// Separating-axis test of two boxes.
function intersect(a, b) {
  const axes = [...a.axes, ...b.axes];
  for (const p of a.axes) for (const q of b.axes) {
    const n = cross(p, q);
    if (Math.hypot(n.x, n.y, n.z) > 1e-9) axes.push(unit(n));
  }
  const d = sub(b.centre, a.centre);
  return axes.every((axis) => {
    const ra = a.axes.reduce((s, e, i) => s + a.half[i] * Math.abs(dot(e, axis)), 0);
    const rb = b.axes.reduce((s, e, i) => s + b.half[i] * Math.abs(dot(e, axis)), 0);
    return Math.abs(dot(d, axis)) <= ra + rb;
  });
}

function scene(name, count, stage) {
  const id = NAMES.indexOf(name);
  return name === 'flat' ? Layouts.create(0, count, stage, [], true) : Layouts.create(id, count, stage, []);
}

function placed(layout, count, position) {
  const list = [];
  for (let i = 0; i < count; ++i) {
    const p = layout.place(i, position);
    if (p) list.push({ index: i, box: box(p) });
  }
  return list;
}

// Pairs closer than their sizes are compared; the rest cannot meet.
function overlapping(list) {
  for (let i = 0; i < list.length; ++i) for (let j = i + 1; j < list.length; ++j) {
    const a = list[i].box, b = list[j].box;
    const reach = Math.hypot(a.half[0], a.half[1]) + Math.hypot(b.half[0], b.half[1]);
    if (Math.hypot(a.centre.x - b.centre.x, a.centre.y - b.centre.y, a.centre.z - b.centre.z) > reach) continue;
    if (intersect(a, b)) return [list[i].index, list[j].index];
  }
  return null;
}

for (const name of NAMES) {
  test(`${name}: the chosen photo shows whole and inside the stage`, () => {
    for (const stage of STAGES) for (const count of COUNTS) {
      const layout = scene(name, count, stage);
      for (let index = 0; index < count; index += Math.max(1, Math.floor(count / 40))) {
        const position = layout.positionOf(index);
        const place = layout.place(index, position);
        assert.ok(place, `${count} photos: photo ${index} is in the scene at its own position`);
        const camera = layout.camera(position);
        for (const corner of Layouts.corners(place)) {
          const seen = Layouts.project(corner, camera, layout.perspective, stage);
          const where = `${count} photos on ${stage.width}x${stage.height}: photo ${index} corner at ${seen.x.toFixed(0)},${seen.y.toFixed(0)}`;
          assert.ok(seen.ahead, where + ' is behind the eye');
          assert.ok(seen.x >= 0 && seen.x <= stage.width && seen.y >= 0 && seen.y <= stage.height, where);
        }
        assert.ok(place.w * Layouts.project(place, camera, layout.perspective, stage).scale > stage.width * 0.05,
          `${count} photos: photo ${index} is large enough to see`);
      }
    }
  });

  test(`${name}: no two photos cut into each other`, () => {
    for (const stage of STAGES) for (const count of COUNTS) {
      const layout = scene(name, count, stage);
      for (const position of [0, 0.5, 1, Math.min(5.25, count - 1), count - 1]) {
        const clash = overlapping(placed(layout, count, position));
        assert.equal(clash, null, `${count} photos at position ${position}: photos ${clash} overlap`);
      }
    }
  });
}

test('an unknown template gives the wall; a flat layout ignores the template', () => {
  const stage = STAGES[0];
  const wall = Layouts.create(0, 12, stage, []);
  for (const id of [-1, 6, 99, NaN]) assert.deepEqual(Layouts.create(id, 12, stage, []).place(7, 0), wall.place(7, 0));
  const flat = Layouts.create(2, 12, stage, [], true);
  for (let i = 0; i < 12; ++i) {
    const p = flat.place(i, 3);
    assert.deepEqual([p.z, p.ry, p.rx], [0, 0, 0]);
  }
});

test('photos keep their proportions inside their box', () => {
  const layout = Layouts.create(0, 3, STAGES[0], [0.5, 2, 0]);
  const [tall, wide, unknown] = [0, 1, 2].map((i) => layout.place(i, 0));
  assert.ok(Math.abs(tall.w / tall.h - 0.5) < 1e-9 && Math.abs(wide.w / wide.h - 2) < 1e-9);
  assert.ok(Math.abs(unknown.w / unknown.h - 4 / 3) < 1e-9);
  assert.ok(tall.h === unknown.h && wide.w === unknown.w, 'each fills its box one way');
});
