// SPDX-License-Identifier: GPL-2.0-or-later
// The page around one of the programs (kuoppa or vallimo) built for the browser: its command
// line and settings from the query string, the waits that hand control back to the page, the
// shipped files seeded into the working folder (kept by web/storage.js) and a notice where the
// browser refuses its storage, the picture's scale and fullscreen, the file list below the
// picture with its uploads (course halves checked at once), the tab's title, and the end: the
// reason of an error status and the button that starts the program again; for an online room
// (a link with ?huone=, or ?verkko=N making one) the panel beside the picture with the
// connection, the seats and the invite links, and the room's statistics at the end.
'use strict';

(function () {
  const program = document.documentElement.dataset.program;
  const params = new URLSearchParams(location.search);
  const width = 640, height = 480;
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('canvas');
  const filesPanel = document.getElementById('files');
  const storage = window.kuoppalaStorage;  // the working folder (web/storage.js)
  let running = false;      // the program runs (not loading, not ended)
  let filesReady = false;   // the folder holds the stored and the shipped files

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
    // A program that waits for the user is amid no change of several files (a change that
    // failed halfway stays for the next start to finish): other tabs may write again.
    storage.releaseLock();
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

  // ---- the persistent folder (web/storage.js)

  const folder = storage.folder;
  const { keepFiles, putFile, existingName } = storage;
  const folderNames = storage.names;
  storage.onKept = () => showFiles();
  // A file of the folder by its name in any letter case, or null.
  function readFolderFile(name) {
    const existing = existingName(name);
    return existing ? FS.readFile(folder + '/' + existing) : null;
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
  // A link that downloads `data` as the file `name`.
  function downloadLink(name, data) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([data], { type: 'application/octet-stream' }));
    link.download = name;
    return link;
  }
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
      const item = document.createElement('li');
      const link = downloadLink(name, data);
      links.push(link.href);
      link.textContent = name;
      const size = document.createElement('span');
      size.className = 'size';
      size.textContent = data.length.toLocaleString('fi-FI') + ' t';
      item.append(link, ' ', size);
      if (window.kuoppalaChecker) window.kuoppalaChecker.offer(item, name, readFolderFile);
      fileList.append(item);
    }
  }

  // What the programs would meet reading an uploaded course half, in Finnish, or null: the
  // half is written to a scratch folder and read there by the program's own code
  // (src/programs/upload_check_browser.cpp, which names the same file).
  const courseProblems = {
    54: 'ei ole radan kuvatiedosto tai on väärän pituinen',
    5: 'kuva ei sovi radan paikalle',
  };
  function courseProblem(name, bytes) {
    const half = /\.kv([12])$/i.exec(name);
    if (!half || typeof Module._kuoppala_check_upload !== 'function') return null;
    const scratch = '/kuoppala-upload';
    if (!FS.analyzePath(scratch).exists) FS.mkdir(scratch);
    FS.writeFile(scratch + '/half', bytes);
    try {
      const answer = UTF8ToString(Module._kuoppala_check_upload(half[1] === '1' ? 1 : 0));
      if (!answer) return null;
      const number = parseInt(answer, 10);
      return (courseProblems[number] || 'ohjelma ei pysty lukemaan sitä') +
          ' (virhe ' + answer.replace(' ', ': ') + ')';
    } finally {
      FS.unlink(scratch + '/half');
    }
  }

  // An uploaded file keeps its name. A course half is checked at once, as the game reads it;
  // other files are checked by the programs when they read them, as for any file.
  const largestUpload = 16 * 1024 * 1024;
  async function upload(files) {
    const taken = [];
    const refused = [];
    const broken = [];
    for (const file of files) {
      const name = file.name;
      if (!/^[^/\\\0-\x1f]{1,64}$/.test(name) || name.startsWith('.') ||
          file.size > largestUpload) {
        refused.push(name);
        continue;
      }
      const bytes = new Uint8Array(await file.arrayBuffer());
      const problem = courseProblem(name, bytes);
      if (problem) {
        broken.push(name + ' hylätty: ' + problem + '.');
        continue;
      }
      putFile(name, bytes);
      taken.push(name);
    }
    await keepFiles();
    filesStatus.textContent = [
      taken.length ? 'Tallennettu: ' + taken.join(', ') + '.' : '',
      refused.length ? 'Ei kelpaa nimeltään tai kooltaan: ' + refused.join(', ') + '.' : '',
      ...broken].filter(Boolean).join(' ');
  }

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
  // the one the query string asks for, lowered to that where it is larger, as natively),
  // centred on black by the style sheet. A room smaller than the picture (a phone, a small
  // window, the file list open) shows it whole, made smaller: by whole device pixels while
  // that keeps at least 85 % of the room, else smoothly.
  function fit() {
    const room = Math.min(picture.clientWidth / width, picture.clientHeight / height);
    const dpr = window.devicePixelRatio || 1;
    const crisp = Math.floor(room * dpr) / dpr;
    const fits = room >= 1 ? Math.floor(room) : Math.max(room, 0.25);
    let scale = fixedScale ? Math.min(fixedScale, Math.max(1, fits)) : fits;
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

  // What the page is doing, for whoever watches it (the tests): loading, running or ended.
  const pageState = window.kuoppalaPage = { state: 'loading', status: null };
  const ended = document.getElementById('ended');
  function showEnded(text, status) {
    running = false;
    pageState.state = 'ended';
    pageState.status = status;
    keepFiles().then(() => {
      storage.releaseLock();
      document.getElementById('ended-text').textContent = text;
      ended.hidden = false;
      document.getElementById('restart').focus();
    });
  }
  document.getElementById('restart').addEventListener('click', () => location.reload());

  // The program's last line of output: on an error status, the reason it gives.
  let lastOutput = '';
  function noteOutput(text) {
    if (String(text).trim()) lastOutput = String(text).trim();
  }
  function endText(status) {
    const ending = program === 'kuoppa' ? 'Peli päättyi' : 'Vallimo lopetettu';
    if (status === 0) return ending + '.';
    return ending + ' virheeseen (tila ' + status + ')' + (lastOutput ? ': ' + lastOutput : '.');
  }

  // ---- the tab's title: the program names its window, the page keeps the site's name in it

  const titleElement = document.querySelector('title');
  new MutationObserver(() => {
    if (!document.title.includes('Kuoppala')) document.title += ' – Kuoppala';
  }).observe(titleElement, { childList: true, characterData: true, subtree: true });

  // ---- an online room

  // The page plays a room when its address holds one (a seat's or the spectators' link) or
  // asks to make one for N players (?verkko=N, with the game's command line in args).
  const roomId = params.get('huone');
  const newRoomSeats = params.get('verkko');
  const online = roomId !== null || newRoomSeats !== null;
  const roomPanel = document.getElementById('room');
  const roomState = { folder: null, seat: null, links: {}, owner: 0, connected: true };
  pageState.room = roomState;  // for whoever watches the page (the tests)
  const seatWords = { p: 'pelaa', w: 'odottaa vuoroaan', a: 'poissa' };
  const seatClasses = { p: 'playing', w: 'waiting', a: 'away' };
  const storeGet = (name) => { try { return localStorage.getItem(name); } catch (e) { return null; } };
  const storeSet = (name, value) => { try { localStorage.setItem(name, value); } catch (e) { /* kept for this visit only */ } };

  function showRoomMessage(text) {
    document.getElementById('room-message').textContent = text;
  }
  function showLinks() {
    const list = document.getElementById('room-link-list');
    list.replaceChildren();
    const seats = Object.keys(roomState.links).map(Number).sort((a, b) => (a || 99) - (b || 99));
    for (const seat of seats) {
      const item = document.createElement('li');
      const label = document.createElement('span');
      label.textContent = seat ? 'Paikka ' + seat + (seat === 1 ? ' (sinä)' : '') : 'Katsojat';
      const field = document.createElement('input');
      field.readOnly = true;
      field.tabIndex = -1;
      field.value = roomState.links[seat];
      field.className = 'room-link';
      field.dataset.seat = seat;
      const copy = document.createElement('button');
      copy.type = 'button';
      copy.tabIndex = -1;
      copy.textContent = 'Kopioi';
      copy.addEventListener('click', () => {
        const done = () => { copy.textContent = 'Kopioitu'; copy.blur(); canvas.focus(); };
        if (navigator.clipboard) navigator.clipboard.writeText(field.value).then(done, () => { field.select(); document.execCommand('copy'); done(); });
        else { field.select(); document.execCommand('copy'); done(); }
      });
      item.append(label, ' ', copy, field);
      list.append(item);
    }
    document.getElementById('room-links').hidden = seats.length === 0;
  }
  function showSeats(owner, seats) {
    const list = document.getElementById('room-seats');
    list.replaceChildren();
    [...seats].forEach((state, index) => {
      const item = document.createElement('li');
      item.className = seatClasses[state];
      item.dataset.state = state;
      item.textContent = 'Paikka ' + (index + 1) + ': ' + seatWords[state] +
          (index + 1 === roomState.seat ? ' (sinä)' : '');
      list.append(item);
    });
  }
  function showConnection(connected, live) {
    const line = document.getElementById('room-connection');
    line.classList.toggle('lost', !connected);
    line.textContent = !connected ? 'Yhteys välittäjään katkesi – yhdistetään uudelleen…'
        : live ? 'Yhteydessä.' : 'Luetaan peliä alusta…';
  }
  // The room's statistics, once the game has ended.
  function offerStatistics() {
    if (!roomState.folder) return;
    const path = roomState.folder + '/tilasto.dat';
    if (!FS.analyzePath(path).exists) return;
    const line = document.getElementById('room-statistics');
    const link = downloadLink('tilasto.dat', FS.readFile(path));
    link.id = 'room-statistics-link';
    link.textContent = 'Lataa pelin tilasto.dat';
    line.replaceChildren(link);
    line.hidden = false;
  }

  // What the program tells the page (src/kuoppa_main_browser.cpp).
  const roomHooks = {
    made(room, seats) {
      roomState.room = room;
      roomState.links = {};
      showRoomMessage('Huone tehty: lähetä linkit pelaajille.');
    },
    link(seat, link) {
      roomState.links[seat] = link;
      storeSet('kuoppala-huone-' + roomState.room, JSON.stringify(roomState.links));
      // The creator's page becomes seat 1's link, so that a reload rejoins the seat.
      if (seat === 1) history.replaceState(null, '', link);
      showLinks();
    },
    open(room, seat, message, folder) {
      roomState.folder = folder;
      roomState.seat = seat;
      document.getElementById('room-you').textContent =
          seat ? 'Pelaat paikalla ' + seat + '.' : 'Katsot peliä.';
      if (message) {
        showRoomMessage(message);
        const spectators = location.origin + location.pathname + '?huone=' + room;
        roomState.links[0] = roomState.links[0] || spectators;
        showLinks();
      }
    },
    status(owner, connected, live, seats) {
      roomState.owner = owner;
      roomState.connected = connected;
      roomState.live = live;
      showConnection(connected, live);
      showSeats(owner, seats);
    },
    message: showRoomMessage,
    failed(text) { roomState.failure = text; },
    storedKey: (name) => storeGet('kuoppala-avain-' + name),
    keepKey: (name, key) => storeSet('kuoppala-avain-' + name, key),
  };
  if (online) {
    roomPanel.hidden = false;
    if (roomId) {
      try { roomState.links = JSON.parse(storeGet('kuoppala-huone-' + roomId) || '{}') || {}; } catch (e) { roomState.links = {}; }
      showLinks();
    }
  }
  // The broker's client is loaded only for online play (it is no part of the game's own page).
  function loadOnlineClient() {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'online.js';
      script.onload = resolve;
      script.onerror = () => reject(new Error('online.js'));
      document.head.append(script);
    });
  }
  function onlineSettings() {
    const site = location.origin + location.pathname.replace(/\/[^/]*$/, '');
    ENV.KUOPPALA_SIVU = site;
    ENV.KUOPPALA_VERKKO = (location.protocol === 'https:' ? 'wss://' : 'ws://') +
        location.host + location.pathname.replace(/\/[^/]*$/, '') + '/nats';
    if (roomId !== null) ENV.KUOPPALA_LINKKI = location.href;
    else ENV.KUOPPALA_UUSI_HUONE = newRoomSeats;
    // A test's switch: seat 1 plays an absent seat's moment after these seconds, not two
    // minutes. It stays with the page it was given to (never in the links).
    const handOver = params.get('hand_over_s');
    if (handOver !== null) ENV.KUOPPALA_HAND_OVER_S = handOver;
  }

  // ---- the program

  const args = (params.get('args') || '').trim().split(/\s+/).filter(Boolean);
  document.getElementById('command-line').textContent = [program, ...args].join(' ');

  window.Module = {
    arguments: args,
    canvas: canvas,
    print: (text) => { noteOutput(text); console.log(text); },
    printErr: (text) => { noteOutput(text); console.warn(text); },
    preRun: [() => {
      // Settings that natively come from the environment.
      ENV.SDL_RENDER_DRIVER = 'software';
      const clock = params.get('clock');
      if (clock) ENV.KUOPPALA_CLOCK = clock;
      if (online) {
        onlineSettings();
        addRunDependency('kuoppala-online');
        loadOnlineClient().catch((e) => console.error('Kuoppala:', e))
          .finally(() => removeRunDependency('kuoppala-online'));
      }
      addRunDependency('kuoppala-folder');
      storage.mount((available) => {
        document.getElementById('storage-notice').hidden = available;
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
      window.kuoppalaKeepSite();
    },
    kuoppalaProgramEnded: (status) => {
      if (online) offerStatistics();
      showEnded(roomState.failure || endText(status), status);
    },
    kuoppalaRoom: roomHooks,
    onAbort: (what) => showEnded('Ohjelma pysähtyi virheeseen: ' + what, 'abort'),
    kuoppalaSleep: sleep,
    kuoppalaWaitInput: waitInput,
    kuoppalaFilesChanged: storage.hasChanges,
    kuoppalaNumLock: () => numLock,
    kuoppalaKeypadText: () => keypadText,
    kuoppalaKeepFiles: keepFiles,
    kuoppalaToggleFullscreen: toggleFullscreen,
  };
  fit();
})();
