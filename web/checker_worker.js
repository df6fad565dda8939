// SPDX-License-Identifier: GPL-2.0-or-later
// The course checker in workers of its own, so that the page stays responsive while it runs.
// The page's worker is the checker: a message { name, upper, lower, helpers } writes the
// course's two files into the module's own folder and checks it, sharing each stroke's rolls
// with `helpers` further workers of this same script; it answers { progress } before each
// stroke's rolls (from the module) and then { done: { status, report, picture, seconds } },
// the picture as 640 x 480 colour indices. A helper gets { helper: { name, upper, lower } },
// answers { loaded }, then rolls each { roll } it is sent and answers { rolled }.
'use strict';

let markReady;
const ready = new Promise((resolve) => { markReady = resolve; });
self.Module = {
  onRuntimeInitialized: () => markReady(),
  print: () => {},
  printErr: (text) => console.warn('tarkistin:', text),
};
importScripts('tarkistin.js');

const strokesPerPosition = 1440;
const wordsPerResult = 5;

function writeCourse(name, upper, lower) {
  const FS = Module.FS;
  const folder = '/radat';
  if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
  FS.chdir(folder);
  FS.writeFile(name + '.kv2', upper);
  FS.writeFile(name + '.kv1', lower);
}

// ---- the checker

let helpers = [];  // { worker, first, last, answer }
let rolling = null;

function answerOf(helper) {
  return new Promise((resolve) => { helper.answer = resolve; });
}

// Starts the helpers on the course and gives each its part of every position's strokes; the
// checker keeps the first part. Returns how many strokes the checker rolls itself.
async function startHelpers(count, name, upper, lower) {
  const share = Math.ceil(strokesPerPosition / (count + 1));
  helpers = [];
  for (let first = share; first < strokesPerPosition; first += share) {
    const worker = new Worker('checker_worker.js');
    const helper = { worker, first, last: Math.min(strokesPerPosition, first + share) };
    worker.onmessage = (event) => helper.answer(event.data);
    helpers.push(helper);
  }
  const loaded = await Promise.all(helpers.map((helper) => {
    const answer = answerOf(helper);
    helper.worker.postMessage({ helper: { name, upper, lower } });
    return answer;
  }));
  if (loaded.every((a) => a.loaded)) return helpers.length ? share : strokesPerPosition;
  stopHelpers();
  return strokesPerPosition;
}

function stopHelpers() {
  for (const helper of helpers) helper.worker.terminate();
  helpers = [];
}

Module.kuoppalaStartHelpers = (from, count) => {
  const positions = Module.HEAPU8.slice(from, from + 8 * count);
  rolling = {
    count,
    parts: Promise.all(helpers.map((helper) => {
      const answer = answerOf(helper);
      helper.worker.postMessage({ roll: { positions, count, first: helper.first,
                                          last: helper.last } });
      return answer;
    })),
  };
};

Module.kuoppalaFinishHelpers = async (results) => {
  const parts = await rolling.parts;
  const heap = Module.HEAP32;
  parts.forEach(({ rolled }, k) => {
    const { first, last } = helpers[k];
    const row = (last - first) * wordsPerResult;
    for (let f = 0; f < rolling.count; ++f) {
      heap.set(rolled.subarray(f * row, (f + 1) * row),
               (results >> 2) + (f * strokesPerPosition + first) * wordsPerResult);
    }
  });
  rolling = null;
};

async function check({ name, upper, lower, helpers: count }) {
  writeCourse(name, upper, lower);
  const started = performance.now();
  const own = await startHelpers(count || 0, name, upper, lower);
  const status = await Module.ccall('check_course', 'number', ['string', 'number'], [name, own],
                                    { async: true });
  stopHelpers();
  const seconds = (performance.now() - started) / 1000;
  const report = Module.UTF8ToString(Module._check_report());
  const at = Module._check_picture();
  const picture = status === 2 ? null : Module.HEAPU8.slice(at, at + 640 * 480);
  postMessage({ done: { status, report, picture, seconds } }, picture ? [picture.buffer] : []);
}

// ---- a helper

function roll({ positions, count, first, last }) {
  const from = Module._malloc(positions.length);
  const size = count * (last - first) * wordsPerResult * 4;
  const out = Module._malloc(size);
  Module.HEAPU8.set(positions, from);
  Module._roll_part(from, count, first, last, out);
  const rolled = Module.HEAP32.slice(out >> 2, (out + size) >> 2);
  Module._free(from);
  Module._free(out);
  postMessage({ rolled }, [rolled.buffer]);
}

self.onmessage = async (event) => {
  await ready;
  const message = event.data;
  if (message.helper) {
    const { name, upper, lower } = message.helper;
    writeCourse(name, upper, lower);
    postMessage({ loaded: Module.ccall('load_helper', 'number', ['string'], [name]) === 1 });
  } else if (message.roll) {
    roll(message.roll);
  } else {
    await check(message);
  }
};
