// SPDX-License-Identifier: GPL-2.0-or-later
// The page around one of the programs (kuoppa or vallimo) built for the browser: its command
// line and settings from the query string, the waits that hand control back to the page, the
// persistent working folder in the browser's storage, the picture's scale and fullscreen, the
// file list below the picture, and the button that starts the program again once it has ended.
'use strict';

(function () {
  const program = document.documentElement.dataset.program;
  const params = new URLSearchParams(location.search);
  const folder = '/kuoppala';  // the working folder of both programs, kept in IndexedDB
  const width = 640, height = 480;
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('canvas');

  // ---- waits: the program suspends itself and the page resumes it

  // One turn of the event loop: a message-channel task, which costs far less than the 4 ms
  // of a nested timer and runs after the input handlers of the event that woke it.
  const channel = new MessageChannel();
  const nextTasks = [];
  channel.port1.onmessage = () => { const run = nextTasks.shift(); if (run) run(); };
  function nextTask(run) { nextTasks.push(run); channel.port2.postMessage(null); }

  // A timer whose callback only posts a task, so that the program resumes outside the timer and
  // the timers it sets next are never clamped as nested ones.
  function sleep(ms) {
    return new Promise((resolve) => {
      const end = performance.now() + ms;
      const step = () => {
        const left = end - performance.now();
        if (left <= 0) resolve();
        else if (left >= 1) setTimeout(() => nextTask(step), Math.floor(left));
        else nextTask(step);
      };
      if (ms > 0) step(); else nextTask(resolve);
    });
  }

  let wakeInput = null;
  function waitInput(ms) {
    return new Promise((resolve) => {
      let timer = null;
      const wake = () => {
        if (wakeInput !== wake) return;
        wakeInput = null;
        if (timer !== null) clearTimeout(timer);
        nextTask(resolve);
      };
      wakeInput = wake;
      if (ms >= 0) timer = setTimeout(wake, Math.max(0, Math.floor(ms)));
    });
  }
  // The events SDL takes: keys and the window's own on the window, the mouse on the picture
  // (and a button's release anywhere), so that a pointer moving over the rest of the page does
  // not wake the program.
  const wake = () => { if (wakeInput) wakeInput(); };
  for (const type of ['keydown', 'keyup', 'keypress', 'resize', 'focus', 'blur',
                      'fullscreenchange', 'visibilitychange', 'touchstart', 'touchend']) {
    window.addEventListener(type, wake, true);
  }
  for (const type of ['mousedown', 'mousemove', 'wheel', 'mouseenter', 'mouseleave']) {
    canvas.addEventListener(type, wake, true);
  }
  document.addEventListener('mouseup', wake, true);

  // Num Lock as the keypad's keys show it: with the lock on they give digits and the decimal
  // point, with it off the cursor keys they double (the program reads the lock at each key).
  // SDL keeps the browser from making the keypad's characters, so the page notes them too.
  let numLock = false;
  let keypadText = '';
  for (const type of ['keydown', 'keyup']) {
    window.addEventListener(type, (event) => {
      if (!/^Numpad[0-9]$|^NumpadDecimal$/.test(event.code)) return;
      numLock = /^[0-9.,]$/.test(event.key);
      if (type === 'keydown') keypadText = numLock ? event.key : '';
    }, true);
  }

  // Keys that would go back or scroll are the program's while it runs. (Space keeps its
  // keydown: the program reads its character from the keypress that follows, which SDL itself
  // keeps from the browser.)
  const programKeys = new Set(['Backspace', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
                               'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End', 'F11']);
  // Keys reach the program from the picture or from no control at all; a control of the page
  // that has the focus keeps its keys. Tab, which neither program uses, moves the focus on
  // from the picture as on any page (SDL would keep it).
  const forPage = (event) => event.code === 'Tab' ||
      (event.target !== canvas && event.target !== document.body &&
       event.target !== document.documentElement && event.target !== window);
  for (const type of ['keydown', 'keypress', 'keyup']) {
    // Stopped on the way up, past the control's own handlers and before SDL's on the window.
    document.addEventListener(type, (event) => { if (forPage(event)) event.stopPropagation(); });
  }
  window.addEventListener('keydown', (event) => {
    if (running && !forPage(event) && programKeys.has(event.code)) event.preventDefault();
  }, true);
  let tabbing = false;
  window.addEventListener('keydown', (event) => { tabbing = event.code === 'Tab'; }, true);
  canvas.addEventListener('focus', () => canvas.classList.toggle('tabbed', tabbing));

  // ---- the persistent folder

  const changed = new Set();
  function absolute(path) {
    if (typeof path !== 'string') return null;
    return path.startsWith('/') ? path : FS.cwd().replace(/\/$/, '') + '/' + path;
  }
  function noteChange(path) {
    const full = absolute(path);
    if (full && full.startsWith(folder + '/')) changed.add(full);
  }
  // Every change to a file goes through one of these; each is noted so that only the changed
  // files are written back to the storage (and another page's files are never touched).
  function trackChanges() {
    const wrap = (name, paths) => {
      const original = FS[name];
      FS[name] = function (...args) {
        const result = original.apply(this, args);
        for (const path of paths(args, result)) noteChange(path);
        return result;
      };
    };
    wrap('open', (args, stream) => (stream && (stream.flags & 3) !== 0 ? [stream.path] : []));
    wrap('write', (args) => [args[0] && args[0].path]);
    wrap('rename', (args) => [args[0], args[1]]);
    wrap('unlink', (args) => [args[0]]);
    wrap('rmdir', (args) => [args[0]]);
    wrap('mkdir', (args) => [args[0]]);
    wrap('truncate', (args) => [typeof args[0] === 'string' ? args[0] : null]);
    wrap('ftruncate', (args) => { const s = FS.getStream(args[0]); return [s && s.path]; });
  }

  function database() {
    return new Promise((resolve, reject) =>
      IDBFS.getDB(folder, (error, db) => (error ? reject(error) : resolve(db))));
  }

  // Writes the noted files back to the storage: each one that exists as it is now, each one
  // that is gone removed.
  let keeping = Promise.resolve();
  function keepFiles() {
    keeping = keeping.then(async () => {
      const paths = [...changed];
      changed.clear();
      if (paths.length === 0) return;
      const entries = await Promise.all(paths.map((path) => new Promise((resolve) =>
        IDBFS.loadLocalEntry(path, (error, entry) => resolve(error ? null : entry)))));
      const db = await database();
      await new Promise((resolve, reject) => {
        const transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
        paths.forEach((path, i) => {
          if (entries[i]) store.put(entries[i], path); else store.delete(path);
        });
        transaction.oncomplete = resolve;
        transaction.onerror = () => reject(transaction.error);
      });
      showFiles();
    }).catch((error) => console.error('Kuoppala: files not kept:', error));
    return keeping;
  }

  function folderNames() {
    return FS.readdir(folder).filter((name) => name !== '.' && name !== '..');
  }
  // Names are matched as the programs match them, without regard to letter case.
  function existingName(name) {
    const wanted = name.toUpperCase();
    return folderNames().find((n) => n.toUpperCase() === wanted) || null;
  }
  // Writes a file of the folder; one of the same name in other letter case is replaced.
  function putFile(name, bytes) {
    const existing = existingName(name);
    if (existing && existing !== name) FS.unlink(folder + '/' + existing);
    FS.writeFile(folder + '/' + name, bytes);
  }

  // Copies the shipped files into the folder: those missing there, or all of them when asked
  // to restore them. The user's own files (statistics, courses, lists) are never touched.
  async function seed(restore) {
    const response = await fetch('data/files.txt', { cache: 'no-cache' });
    if (!response.ok) throw new Error('data/files.txt: ' + response.status);
    const names = (await response.text()).split('\n').map((n) => n.trim()).filter(Boolean);
    for (const name of names) {
      if (existingName(name) && !restore) continue;
      const file = await fetch('data/' + encodeURIComponent(name), { cache: 'no-cache' });
      if (!file.ok) throw new Error(name + ': ' + file.status);
      putFile(name, new Uint8Array(await file.arrayBuffer()));
    }
    await keepFiles();
  }

  // ---- the file list below the picture

  const fileList = document.getElementById('file-list');
  const filesStatus = document.getElementById('files-status');
  const links = [];
  // The list is made only while it is open: each entry reads its file for the download link.
  function showFiles() {
    if (!filesReady || filesPanel.hidden) return;
    for (const url of links.splice(0)) URL.revokeObjectURL(url);
    fileList.replaceChildren();
    const names = folderNames().filter((n) => !n.startsWith('.'))
      .sort((a, b) => a.localeCompare(b, 'fi', { sensitivity: 'base' }));
    for (const name of names) {
      const path = folder + '/' + name;
      if (!FS.isFile(FS.stat(path).mode)) continue;
      const data = FS.readFile(path);
      const url = URL.createObjectURL(new Blob([data], { type: 'application/octet-stream' }));
      links.push(url);
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = url;
      link.download = name;
      link.textContent = name;
      const size = document.createElement('span');
      size.className = 'size';
      size.textContent = data.length.toLocaleString('fi-FI') + ' t';
      item.append(link, ' ', size);
      fileList.append(item);
    }
  }

  // An uploaded file keeps its name; its contents are checked by the programs when they read
  // it, as for any file.
  const largestUpload = 16 * 1024 * 1024;
  async function upload(files) {
    const taken = [];
    const refused = [];
    for (const file of files) {
      const name = file.name;
      if (!/^[^/\\\0-\x1f]{1,64}$/.test(name) || name.startsWith('.') ||
          file.size > largestUpload) {
        refused.push(name);
        continue;
      }
      putFile(name, new Uint8Array(await file.arrayBuffer()));
      taken.push(name);
    }
    await keepFiles();
    filesStatus.textContent = (taken.length ? 'Tallennettu: ' + taken.join(', ') + '. ' : '') +
        (refused.length ? 'Ei kelpaa nimeltään tai kooltaan: ' + refused.join(', ') + '.' : '');
  }

  let filesReady = false;
  const filesPanel = document.getElementById('files');
  const filesToggle = document.getElementById('files-toggle');
  filesToggle.addEventListener('click', (event) => {
    filesPanel.hidden = !filesPanel.hidden;
    filesToggle.setAttribute('aria-expanded', String(!filesPanel.hidden));
    showFiles();
    if (event.detail > 0) filesToggle.blur();  // a click gives the keys back to the program
  });
  document.getElementById('upload').addEventListener('change', async (event) => {
    const input = event.target;
    await upload([...input.files]);
    input.value = '';
    input.blur();
  });
  document.getElementById('restore').addEventListener('click', async (event) => {
    event.target.blur();
    await seed(true);
    filesStatus.textContent = 'Mukana tulleet tiedostot palautettu.';
  });
  window.addEventListener('pagehide', () => { keepFiles(); });

  // ---- picture size and fullscreen

  const fixedScale = Math.max(0, Math.min(16, parseInt(params.get('scale') || '0', 10) || 0));
  const picture = document.getElementById('picture');
  // The largest whole-number scale that fits the picture's room beside the on-screen keys (or
  // the one the query string asks for), centred on black by the style sheet. A room smaller
  // than the picture (a phone, a small window, the file list open) shows it whole, made
  // smaller: by whole device pixels while that keeps at least 85 % of the room, else smoothly.
  function fit() {
    const room = Math.min(picture.clientWidth / width, picture.clientHeight / height);
    const dpr = window.devicePixelRatio || 1;
    const crisp = Math.floor(room * dpr) / dpr;
    let scale = fixedScale || (room >= 1 ? Math.floor(room) : Math.max(room, 0.25));
    if (!fixedScale && room < 1 && crisp >= 0.85 * room && crisp > 0) scale = crisp;
    canvas.classList.toggle('smooth', scale < 1 && scale * dpr !== Math.floor(scale * dpr));
    canvas.style.width = width * scale + 'px';
    canvas.style.height = height * scale + 'px';
  }
  // Whatever changes the picture's room (the window, fullscreen, the file list growing or
  // opening, the on-screen keys).
  new ResizeObserver(fit).observe(picture);
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else stage.requestFullscreen().catch(() => {});
  }
  const fullscreenButton = document.getElementById('fullscreen');
  fullscreenButton.addEventListener('click', (event) => {
    toggleFullscreen();
    if (event.detail > 0) fullscreenButton.blur();
  });

  // ---- the program's end

  let running = false;
  // What the page is doing, for whoever watches it (the tests): loading, running or ended.
  const pageState = window.kuoppalaPage = { state: 'loading', status: null };
  const ended = document.getElementById('ended');
  function showEnded(text, status) {
    running = false;
    pageState.state = 'ended';
    pageState.status = status;
    keepFiles().then(() => {
      document.getElementById('ended-text').textContent = text;
      ended.hidden = false;
      document.getElementById('restart').focus();
    });
  }
  document.getElementById('restart').addEventListener('click', () => location.reload());

  // ---- the program

  const args = (params.get('args') || '').trim().split(/\s+/).filter(Boolean);
  document.getElementById('command-line').textContent = [program, ...args].join(' ');

  window.Module = {
    arguments: args,
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    preRun: [() => {
      // Settings that natively come from the environment.
      ENV.SDL_RENDER_DRIVER = 'software';
      const clock = params.get('clock');
      if (clock) ENV.KUOPPALA_CLOCK = clock;
      FS.mkdir(folder);
      FS.mount(IDBFS, {}, folder);
      addRunDependency('kuoppala-folder');
      FS.syncfs(true, (error) => {
        if (error) console.error('Kuoppala: stored files not read:', error);
        trackChanges();
        seed(false).catch((e) => console.error('Kuoppala: shipped files not copied:', e))
          .finally(() => {
            FS.chdir(folder);
            filesReady = true;
            showFiles();
            removeRunDependency('kuoppala-folder');
          });
      });
    }],
    onRuntimeInitialized: () => {
      running = true;
      pageState.state = 'running';
      document.getElementById('loading').hidden = true;
      canvas.focus();
    },
    kuoppalaProgramEnded: (status) =>
      showEnded(program === 'kuoppa' ? 'Peli päättyi.' : 'Vallimo lopetettu.', status),
    onAbort: (what) => showEnded('Ohjelma pysähtyi virheeseen: ' + what, 'abort'),
    kuoppalaSleep: sleep,
    kuoppalaWaitInput: waitInput,
    kuoppalaFilesChanged: () => changed.size > 0,
    kuoppalaNumLock: () => numLock,
    kuoppalaKeypadText: () => keypadText,
    kuoppalaKeepFiles: keepFiles,
    kuoppalaToggleFullscreen: toggleFullscreen,
  };
  fit();
})();
