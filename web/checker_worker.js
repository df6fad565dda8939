// SPDX-License-Identifier: GPL-2.0-or-later
// The course checker in a worker of its own, so that the page stays responsive while it runs:
// a message { name, upper, lower } writes the course's two files into the module's own folder
// and checks it; the worker answers { progress } before each stroke's rolls (from the module)
// and then { done: { status, report, picture, seconds } }, the picture as 640 x 480 colour
// indices.
'use strict';

let markReady;
const ready = new Promise((resolve) => { markReady = resolve; });
self.Module = {
  onRuntimeInitialized: () => markReady(),
  print: () => {},
  printErr: (text) => console.warn('tarkistin:', text),
};
importScripts('tarkistin.js');

self.onmessage = async (event) => {
  await ready;
  const { name, upper, lower } = event.data;
  const FS = Module.FS;
  const folder = '/radat';
  if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
  FS.chdir(folder);
  FS.writeFile(name + '.kv2', upper);
  FS.writeFile(name + '.kv1', lower);
  const started = performance.now();
  const status = Module.ccall('check_course', 'number', ['string'], [name]);
  const seconds = (performance.now() - started) / 1000;
  const report = Module.UTF8ToString(Module._check_report());
  const at = Module._check_picture();
  const picture = status === 2 ? null : (Module.HEAPU8 || HEAPU8).slice(at, at + 640 * 480);
  FS.unlink(name + '.kv2');
  FS.unlink(name + '.kv1');
  postMessage({ done: { status, report, picture, seconds } }, picture ? [picture.buffer] : []);
};
