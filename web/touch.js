// SPDX-License-Identifier: GPL-2.0-or-later
// Touch for the program pages: on-screen keys beside the picture (landscape) or below it
// (portrait) that send the same key events a keyboard sends, a text field that hands what the
// phone's own keyboard types to the program, and taps and long presses on the picture as the
// left and the right mouse button. The keys shown follow what the program asks for: the host
// layer tells the page whether the graphics or the character screen is up and whether a typed
// line is being read (Module.kuoppalaScreen).
'use strict';

(function () {
  const program = document.documentElement.dataset.program;
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const stage = document.getElementById('stage');
  const panel = document.getElementById('keys');
  if (!canvas || !panel) return;

  // ---- key events as a keyboard sends them

  // key: [KeyboardEvent.key, code, keyCode, character or null]
  const named = {
    Enter: ['Enter', 'Enter', 13, '\r'], Esc: ['Escape', 'Escape', 27, null],
    Backspace: ['Backspace', 'Backspace', 8, null], Space: [' ', 'Space', 32, ' '],
    Up: ['ArrowUp', 'ArrowUp', 38, null], Down: ['ArrowDown', 'ArrowDown', 40, null],
    Left: ['ArrowLeft', 'ArrowLeft', 37, null], Right: ['ArrowRight', 'ArrowRight', 39, null],
    Home: ['Home', 'Home', 36, null], End: ['End', 'End', 35, null],
    PgUp: ['PageUp', 'PageUp', 33, null], PgDn: ['PageDown', 'PageDown', 34, null],
    '+': ['+', 'Equal', 187, '+'], '-': ['-', 'Minus', 189, '-'], '!': ['!', 'Digit1', 49, '!'],
  };
  function keyFor(name) {
    if (named[name]) return named[name];
    if (/^[0-9]$/.test(name)) return [name, 'Digit' + name, name.charCodeAt(0), name];
    if (/^[a-z]$/.test(name)) {
      const upper = name.toUpperCase();
      return [name, 'Key' + upper, upper.charCodeAt(0), name];
    }
    // Any other character (the text field's): as a key of its own with that character.
    return [name, '', 0, name];
  }

  // The legacy fields (keyCode, charCode, which) are what the program's runtime reads; events
  // made by a script have them 0, so they are set on the event itself.
  function dispatch(type, [key, code, keyCode, text], repeat) {
    const charCode = type === 'keypress' ? text.codePointAt(0) : 0;
    const event = new KeyboardEvent(type, { key, code, repeat, bubbles: true, cancelable: true,
                                            shiftKey: key === '!' });
    for (const [field, value] of [['keyCode', type === 'keypress' ? charCode : keyCode],
                                  ['charCode', charCode],
                                  ['which', type === 'keypress' ? charCode : keyCode]]) {
      Object.defineProperty(event, field, { get: () => value });
    }
    canvas.dispatchEvent(event);
  }
  function press(name, repeat = false) {
    const key = keyFor(name);
    dispatch('keydown', key, repeat);
    if (key[3] !== null) dispatch('keypress', key, repeat);
  }
  function release(name) { dispatch('keyup', keyFor(name), false); }
  function tap(name) { press(name); release(name); }

  // ---- the on-screen keys

  // [key, label, hint, options]; repeat: held down it repeats as a keyboard's key does.
  const digits = '123456789'.split('').map((d) => [d, d]).concat([['0', '0']]);
  const line = [['Backspace', '⌫', 'pyyhi'], ['Enter', 'Enter', '', { wide: true }]];
  const sets = {
    kuoppa: {
      aim: [['w', 'w', 'voima +', { repeat: true }], ['a', 'a', 'suunta ↺', { repeat: true }],
            ['s', 's', 'voima −', { repeat: true }], ['q', 'q', 'suunta ↻', { repeat: true }],
            ['Enter', 'Enter', 'lyö / jatka', { wide: true }],
            ['Esc', 'Esc', 'lopeta peli', { apart: true }]],
      type: [...digits, ...line],
      text: [['Enter', 'Enter', 'jatka', { wide: true }], ['Space', 'Välilyönti', '']],
    },
    vallimo: {
      aim: [['Home', '↖', '', { pad: true, repeat: true }], ['Up', '↑', '', { pad: true, repeat: true }],
            ['PgUp', '↗', '', { pad: true, repeat: true }], ['Left', '←', '', { pad: true, repeat: true }],
            [null, '', '', { pad: true }], ['Right', '→', '', { pad: true, repeat: true }],
            ['End', '↙', '', { pad: true, repeat: true }], ['Down', '↓', '', { pad: true, repeat: true }],
            ['PgDn', '↘', '', { pad: true, repeat: true }],
            ['+', '+', 'valli'], ['-', '−', 'poisto'], ['1', '1', 'reikä'], ['2', '2', 'kaksivärinen'],
            ['3', '3', 'maalaus'], ['4', '4', 'vesiraja'], ['5', '5', 'vesi'], ['k', 'K', 'teksti'],
            ['x', 'X', 'undo'], ['t', 'T', 'talletus'], ['l', 'L', 'lataus'], ['r', 'R', 'tiedostot'],
            ['u', 'U', 'uusi rata'], ['Enter', 'Enter', ''], ['Esc', 'Esc', 'loppu', { apart: true }]],
      type: [...digits, ...line],
      text: [['Up', '↑', '', { repeat: true }], ['Down', '↓', '', { repeat: true }],
             ['Left', '←', ''], ['Right', '→', ''], ['Space', 'Välilyönti', 'valitse', { wide: true }],
             ['k', 'k', 'kaikki'], ['l', 'l', 'ei mitään'], ['Enter', 'Enter', ''],
             ['!', '!', 'hylkää'], ['Esc', 'Esc', 'talleta', { apart: true }]],
    },
  }[program] || {};

  const field = document.createElement('input');
  field.id = 'type-field';
  field.type = 'text';
  field.autocomplete = 'off';
  field.spellcheck = false;
  field.setAttribute('autocapitalize', 'off');
  field.setAttribute('autocorrect', 'off');
  field.setAttribute('enterkeyhint', 'done');
  field.setAttribute('aria-label', 'Kirjoita ohjelmalle');
  field.placeholder = 'Kirjoita tähän…';
  const fieldRow = document.createElement('label');
  fieldRow.className = 'type-row';
  fieldRow.append(field);

  const keys = document.createElement('div');
  keys.className = 'key-grid';
  panel.append(fieldRow, keys);

  let held = null;  // the on-screen key held down: its name and repeat timer
  function letGo() {
    if (!held) return;
    clearTimeout(held.timer);
    release(held.name);
    held = null;
  }
  function button([name, label, hint, options = {}]) {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'key' + (options.wide ? ' wide' : '') + (options.apart ? ' apart' : '');
    if (name === null) {
      b.disabled = true;
      b.className += ' blank';
      b.setAttribute('aria-hidden', 'true');
      return b;
    }
    b.dataset.key = name;
    const big = document.createElement('span');
    big.className = 'label' + (label.length > 2 ? ' word' : '');
    big.textContent = label;
    b.append(big);
    if (hint) {
      const small = document.createElement('span');
      small.className = 'hint';
      small.textContent = hint;
      b.append(small);
    }
    b.setAttribute('aria-label', hint ? `${label} (${hint})` : label);
    // A finger or the mouse: the key goes down at the press and up at the release, repeating
    // while held where a keyboard's would.
    b.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      letGo();
      press(name);
      held = { name, timer: null };
      if (options.repeat) {
        const again = () => { press(name, true); held.timer = setTimeout(again, 70); };
        held.timer = setTimeout(again, 450);
      }
      b.setPointerCapture(event.pointerId);
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      b.addEventListener(type, letGo);
    }
    // The page's keyboard (Enter or Space on a focused key) clicks it: one whole key press.
    b.addEventListener('click', (event) => { if (event.detail === 0) tap(name); });
    return b;
  }
  // Touches on the keys neither zoom, scroll nor move the focus.
  panel.addEventListener('touchstart', (event) => {
    if (event.target !== field) event.preventDefault();
  }, { passive: false });
  panel.addEventListener('mousedown', (event) => {
    if (event.target !== field) event.preventDefault();
  });

  let shownSet = null;
  function showSet(name) {
    if (name === shownSet) return;
    letGo();
    shownSet = name;
    const list = sets[name] || [];
    const pad = document.createElement('div');
    pad.className = 'pad';
    const rest = [];
    keys.replaceChildren();
    for (const key of list) {
      const b = button(key);
      if ((key[3] || {}).pad) pad.append(b); else rest.push(b);
    }
    if (pad.childElementCount) keys.append(pad);
    keys.append(...rest);
    panel.dataset.set = name;
    fieldRow.hidden = name !== 'type';
    if (name !== 'type' && document.activeElement === field) field.blur();
    layout();
  }

  // ---- the text field: the phone's keyboard, and a real one, type through it

  function sendText(text) {
    for (const ch of text) {
      if (ch === '\n') tap('Enter'); else tap(ch);
    }
  }
  let composing = false;
  field.addEventListener('compositionstart', () => { composing = true; });
  field.addEventListener('compositionend', () => {
    composing = false;
    sendText(field.value);
    field.value = '';
  });
  field.addEventListener('input', (event) => {
    if (composing || event.isComposing) return;
    sendText(field.value);
    field.value = '';
  });
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === 'Backspace' || event.key === 'Escape') {
      if (event.isComposing) return;
      event.preventDefault();
      tap(event.key === 'Escape' ? 'Esc' : event.key);
    }
  });

  // ---- taps and long presses on the picture

  const longPressMs = 500;
  const tapHoldMs = 100;  // a tap holds the button down long enough for a poll to see it
  let touch = null;
  function mouse(type, x, y, button, buttons) {
    canvas.dispatchEvent(new MouseEvent(type, {
      clientX: x, clientY: y, screenX: x, screenY: y, button, buttons,
      bubbles: true, cancelable: true, view: window,
    }));
  }
  function pointAt(event) {
    for (const t of event.changedTouches) if (t.identifier === touch.id) return t;
    return null;
  }
  canvas.addEventListener('touchstart', (event) => {
    event.preventDefault();
    event.stopPropagation();  // SDL's own touch handling would press the left button at once
    showPanel();
    if (touch) return;  // one finger at a time
    const t = event.changedTouches[0];
    touch = { id: t.identifier, x0: t.clientX, y0: t.clientY, x: t.clientX, y: t.clientY,
              right: false, moved: false };
    const now = touch;
    mouse('mousemove', t.clientX, t.clientY, 0, 0);
    now.timer = setTimeout(() => {
      if (touch !== now || now.moved) return;
      now.right = true;
      mouse('mousedown', now.x, now.y, 2, 2);
    }, longPressMs);
  }, { capture: true, passive: false });
  canvas.addEventListener('touchmove', (event) => {
    event.preventDefault();
    event.stopPropagation();
    const t = touch && pointAt(event);
    if (!t) return;
    touch.x = t.clientX;
    touch.y = t.clientY;
    if (Math.hypot(touch.x - touch.x0, touch.y - touch.y0) > 12) touch.moved = true;
    mouse('mousemove', touch.x, touch.y, touch.right ? 2 : 0, touch.right ? 2 : 0);
  }, { capture: true, passive: false });
  function touchEnded(event) {
    event.preventDefault();
    event.stopPropagation();
    const t = touch && pointAt(event);
    if (!t) return;
    const ended = touch;
    touch = null;
    clearTimeout(ended.timer);
    if (ended.right) {
      mouse('mouseup', ended.x, ended.y, 2, 0);
    } else if (!ended.moved && event.type === 'touchend') {
      mouse('mousedown', ended.x, ended.y, 0, 1);
      setTimeout(() => mouse('mouseup', ended.x, ended.y, 0, 0), tapHoldMs);
    }
  }
  canvas.addEventListener('touchend', touchEnded, { capture: true, passive: false });
  canvas.addEventListener('touchcancel', touchEnded, { capture: true, passive: false });

  // ---- layout: the keys beside the picture in landscape, below it in portrait

  const shortest = 190;  // the room the keys need at the least, in CSS pixels
  function layout() {
    if (panel.hidden) return;
    const w = stage.clientWidth, h = stage.clientHeight;
    const portrait = h > w;
    document.body.classList.toggle('portrait', portrait);
    if (portrait) {
      panel.style.width = '';
      panel.style.height = Math.max(shortest, Math.floor(h - (w * 3) / 4)) + 'px';
    } else {
      panel.style.height = '';
      panel.style.width = Math.max(shortest + 40, Math.floor(w - (h * 4) / 3)) + 'px';
    }
  }
  new ResizeObserver(layout).observe(stage);

  function showPanel() {
    if (!panel.hidden || params.get('keys') === '0') return;
    panel.hidden = false;
    document.body.classList.add('touch');
    layout();
  }
  const touchDevice = navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches;
  if (params.get('keys') === '1' || touchDevice) showPanel();

  // The program tells what its screen asks for (src/backends/sdl/host_browser.cpp).
  const screenHook = (graphics, readingLine) =>
    showSet(readingLine ? 'type' : graphics ? 'aim' : 'text');
  if (window.Module) window.Module.kuoppalaScreen = screenHook;
  window.kuoppalaTouch = { press, release, tap, showSet, get set() { return shownSet; } };
})();
