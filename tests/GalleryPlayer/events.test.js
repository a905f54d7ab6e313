// How the player's parts talk: the on/emit event object and the bag that removes a view's
// listeners when it closes.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { Events, Listeners } = require('../../GalleryPlayer/events.js');

test('emit calls the handlers of that event in the order they were added, with its arguments', () => {
  const events = Events();
  const calls = [];
  events.on('focus', (index, why) => calls.push(['first', index, why]));
  events.on('focus', (index) => calls.push(['second', index]));
  events.on('playing', () => calls.push(['other']));
  events.emit('focus', 3, 'step');
  events.emit('nobody listens');
  assert.deepEqual(calls, [['first', 3, 'step'], ['second', 3]]);
  assert.throws(() => events.on('focus', 'not a function'), TypeError);
});

test('handlers removed or added while an event is delivered take effect for the next one', () => {
  // [what the first handler does the first time, calls on the first emit, calls on the second]
  const cases = [
    ['removes the second', (on) => on.offSecond(), ['a'], ['a']],
    ['removes itself', (on) => on.offFirst(), ['a', 'b'], ['b']],
    ['adds a third', (on) => on.events.on('x', () => on.calls.push('c')), ['a', 'b'], ['a', 'b', 'c']],
  ];
  for (const [name, change, first, second] of cases) {
    const on = { events: Events(), calls: [] };
    let changed = false;
    on.offFirst = on.events.on('x', () => {
      on.calls.push('a');
      if (!changed) change(on);
      changed = true;
    });
    on.offSecond = on.events.on('x', () => on.calls.push('b'));
    on.events.emit('x');
    assert.deepEqual(on.calls, first, name);
    on.calls.length = 0;
    on.events.emit('x');
    assert.deepEqual(on.calls, second, name);
  }
});

test('a handler that throws does not keep the others from running; the error comes after them', () => {
  const events = Events();
  const calls = [];
  events.on('x', () => { throw new Error('broken part'); });
  events.on('x', () => calls.push('after'));
  assert.throws(() => events.emit('x'), /broken part/);
  assert.deepEqual(calls, ['after']);
});

test('a listener bag removes every listener it added, whatever its options, and can be used again', () => {
  const target = new EventTarget();
  const other = new EventTarget();
  const bag = Listeners();
  const heard = [];
  bag.add(target, 'ping', () => heard.push('plain'));
  bag.add(target, 'ping', () => heard.push('capture'), { capture: true });
  bag.add(target, 'ping', () => heard.push('passive'), { passive: false });
  bag.add(other, 'pong', () => heard.push('boolean capture'), true);
  assert.equal(bag.count(), 4);
  target.dispatchEvent(new Event('ping'));
  other.dispatchEvent(new Event('pong'));
  assert.deepEqual(heard.sort(), ['boolean capture', 'capture', 'passive', 'plain']);

  bag.removeAll();
  heard.length = 0;
  target.dispatchEvent(new Event('ping'));
  other.dispatchEvent(new Event('pong'));
  assert.deepEqual([heard, bag.count()], [[], 0]);

  bag.add(target, 'ping', () => heard.push('again'));
  target.dispatchEvent(new Event('ping'));
  assert.deepEqual(heard, ['again']);
});
