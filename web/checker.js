// SPDX-License-Identifier: GPL-2.0-or-later
// "Tarkista" beside each course of the file list: the course checker, compiled for the browser,
// runs on the course's two files in a worker (checker_worker.js) while a line tells how far it
// has come; then its report, the same text as tarkistin's, and its picture of the course with
// the way of fewest strokes are shown below the list. The file list calls
// kuoppalaChecker.offer(item, name, readFile) for each of its entries.
'use strict';

window.kuoppalaChecker = (function () {
  const palette = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500,
                   0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF,
                   0xFFFF55, 0xFFFFFF];
  let worker = null;
  let panel = null;

  // The report's place, made at the first check: below the file list.
  function reportPanel() {
    if (panel) return panel;
    const section = document.createElement('section');
    section.id = 'checker';
    const status = document.createElement('p');
    status.id = 'checker-status';
    status.setAttribute('role', 'status');
    const report = document.createElement('pre');
    report.id = 'checker-report';
    const canvas = document.createElement('canvas');
    canvas.id = 'checker-picture';
    canvas.width = 640;
    canvas.height = 480;
    canvas.hidden = true;
    canvas.style.maxWidth = '100%';
    canvas.setAttribute('role', 'img');
    section.append(status, report, canvas);
    (document.getElementById('files') || document.body).append(section);
    panel = { status, report, canvas };
    return panel;
  }

  function drawPicture(canvas, indices) {
    const context = canvas.getContext('2d');
    const image = context.createImageData(640, 480);
    for (let i = 0; i < indices.length; ++i) {
      const rgb = palette[indices[i] & 15];
      image.data[4 * i] = rgb >> 16;
      image.data[4 * i + 1] = (rgb >> 8) & 255;
      image.data[4 * i + 2] = rgb & 255;
      image.data[4 * i + 3] = 255;
    }
    context.putImageData(image, 0, 0);
  }

  function check(base, readFile) {
    const { status, report, canvas } = reportPanel();
    const upper = readFile(base + '.kv2');
    const lower = readFile(base + '.kv1');
    if (!upper || !lower) {
      status.textContent = `Radalta ${base} puuttuu ${upper ? base + '.kv1' : base + '.kv2'}.`;
      return;
    }
    // A new check ends one still running.
    if (worker) worker.terminate();
    worker = new Worker('checker_worker.js');
    report.textContent = '';
    canvas.hidden = true;
    canvas.setAttribute('aria-label', '');
    status.textContent = `Tarkistetaan rataa ${base}…`;
    worker.onmessage = (event) => {
      const { progress, done } = event.data;
      if (progress) {
        status.textContent = `Tarkistetaan rataa ${base}: ${progress.stroke}. lyönti ` +
            `${progress.positions.toLocaleString('fi-FI')} paikasta…`;
      }
      if (done) {
        worker.terminate();
        worker = null;
        report.textContent = done.report;
        const verdict = done.status === 0 ? 'kelpaa' : done.status === 1 ? 'ei kelpaa' :
                        'ei voi tarkistaa';
        status.textContent = `Rata ${base} ${verdict} (tarkistettu ` +
            `${done.seconds.toLocaleString('fi-FI', { maximumFractionDigits: 1 })} s).`;
        status.dataset.done = String(done.status);
        if (done.picture) {
          drawPicture(canvas, done.picture);
          canvas.setAttribute('aria-label', `Rata ${base} ja sen vähiten lyöntejä vaativa reitti`);
          canvas.hidden = false;
        }
      }
    };
    worker.onerror = (event) => {
      status.textContent = `Tarkistus ei onnistunut: ${event.message || 'virhe'}`;
      status.dataset.done = 'error';
    };
    delete status.dataset.done;
    // The checker's worker shares the rolls with one helper per further core, up to four in all.
    const helpers = Math.max(0, Math.min(3, (navigator.hardwareConcurrency || 1) - 1));
    worker.postMessage({ name: base, upper, lower, helpers });
  }

  // A .kv2 file whose .kv1 is there too is a course: its entry gets the button.
  function offer(item, name, readFile) {
    const course = /^(.+)\.kv2$/i.exec(name);
    if (!course || !readFile(course[1] + '.kv1')) return;
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'check';
    button.textContent = 'Tarkista';
    button.tabIndex = -1;
    button.dataset.course = course[1];
    button.addEventListener('click', () => {
      button.blur();
      check(course[1], readFile);
    });
    item.append(' ', button);
  }

  return { offer };
})();
