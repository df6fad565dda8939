// SPDX-License-Identifier: GPL-2.0-or-later
// The programs' working folder kept in the browser's storage (IndexedDB), for the page script.
//
// This file relies on emscripten 3.1.6's file system internals, which are no public interface:
// - FS.open, FS.write, FS.rename, FS.unlink, FS.rmdir, FS.mkdir, FS.truncate, FS.ftruncate and
//   FS.getStream are wrapped or called to note which files a program changes;
// - IDBFS.getDB(mount point, callback), IDBFS.loadLocalEntry(path, callback) (which answers
//   at once with an entry { timestamp, mode, contents }) and IDBFS.DB_STORE_NAME (the object
//   store whose keys are the files' full paths) are used to write single files back;
// - IDBFS.syncfs(mount, populate, callback) is replaced for writing: the runtime's fsync
//   (fd_sync, built with ASYNCIFY) calls it on the whole mount, which would make the storage a
//   copy of this tab's folder and so remove or overwrite other tabs' files;
// - IDBFS.indexedDB() asserts (aborting the program) when the browser has no IndexedDB, so
//   its presence is checked here first.
// If a newer emscripten renames or reshapes any of these, the notes or the write-back break:
// files are then no longer kept across reloads (the page logs "files not kept"), an fsync
// brings back the whole-mount copy, or, should a wrapped FS call change its arguments,
// changes go unnoticed. Check them at every update; the two-tab test in tests/web fails then.
//
// Several tabs share one folder. Each writes back only the files it changed itself, file by
// file, and never removes or replaces a file that another tab changed since this one read it,
// except by its own newer save of it; a file this tab only appended to (the statistics) gets
// its appended bytes after the other tab's. A BroadcastChannel tells the other tabs which
// files changed, so that their folders (their file lists, the files their programs read)
// follow. A Web Lock keeps two tabs from writing back at once, and is held while a change of
// several files is in progress (its journal is in the folder, until the program next waits
// for the user), so that no other tab reads or writes the folder half changed.
'use strict';

window.kuoppalaStorage = (function () {
  const folder = '/kuoppala';            // the working folder of both programs
  const lockName = 'kuoppala-folder';    // the Web Lock and the BroadcastChannel
  const privatePrefix = '.kuoppala-';    // a change in progress: its journal, temporary files
  const journal = folder + '/.kuoppala-journal';
  const openAppend = 1024, openTruncate = 512, openAccess = 3;  // the runtime's O_ flags
  const changed = new Set();    // full paths changed since the last write-back
  const rewritten = new Set();  // of those, the ones changed otherwise than by appending
  const known = new Map();      // path -> { timestamp, size } as this tab last read or wrote it
  // Changed paths whose write-back failed (path -> changed by appending only), tried again
  // with the next write-back; not counted as changes, so that a storage that keeps failing
  // is not tried at every wait of the program.
  const unkept = new Map();
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(lockName) : null;
  let available = true;         // the storage can be read and written
  let applying = false;         // the folder is being changed from the storage, not the program
  let keeping = Promise.resolve();
  let held = null;              // releases the Web Lock held across a change of several files
  let onKept = () => {};

  function absolute(path) {
    if (typeof path !== 'string') return null;
    return path.startsWith('/') ? path : FS.cwd().replace(/\/$/, '') + '/' + path;
  }
  function noteChange(path, appending) {
    const full = absolute(path);
    if (applying || !full || !full.startsWith(folder + '/')) return;
    changed.add(full);
    if (!appending) rewritten.add(full);
  }
  const appends = (flags) => (flags & openAppend) !== 0 && (flags & openTruncate) === 0;
  // Every change to a file goes through one of these; each is noted so that only the changed
  // files are written back to the storage.
  function trackChanges() {
    const wrap = (name, paths) => {
      const original = FS[name];
      FS[name] = function (...args) {
        const result = original.apply(this, args);
        for (const [path, appending] of paths(args, result)) noteChange(path, appending);
        return result;
      };
    };
    const whole = (...paths) => paths.map((path) => [path, false]);
    wrap('open', (args, stream) => (stream && (stream.flags & openAccess) !== 0
      ? [[stream.path, appends(stream.flags)]] : []));
    wrap('write', (args) => (args[0] ? [[args[0].path, appends(args[0].flags)]] : []));
    wrap('rename', (args) => whole(args[0], args[1]));
    wrap('unlink', (args) => whole(args[0]));
    wrap('rmdir', (args) => whole(args[0]));
    wrap('mkdir', (args) => whole(args[0]));
    wrap('truncate', (args) => whole(typeof args[0] === 'string' ? args[0] : null));
    wrap('ftruncate', (args) => { const s = FS.getStream(args[0]); return whole(s && s.path); });
  }

  // ---- entries: what the storage holds for a path, and what this tab's folder holds

  function localEntry(path) {
    let entry = null;
    IDBFS.loadLocalEntry(path, (error, found) => { entry = error ? null : found; });
    return entry;
  }
  const stamp = (entry) => (entry ? { timestamp: +entry.timestamp,
                                      size: entry.contents ? entry.contents.length : -1 } : null);
  // True when the stored entry is the one this tab last saw (both none: the same too).
  function unchanged(stored, seen) {
    if (!stored || !seen) return !stored && !seen;
    const now = stamp(stored);
    return now.timestamp === seen.timestamp && now.size === seen.size;
  }
  function samePrefix(a, b, length) {
    if (a.length < length || b.length < length) return false;
    for (let i = 0; i < length; i++) if (a[i] !== b[i]) return false;
    return true;
  }
  // Puts a stored file into this tab's folder, with its time, unnoted.
  function applyLocally(path, entry) {
    applying = true;
    try {
      if (entry && entry.contents) {
        FS.writeFile(path, entry.contents);
        FS.utime(path, +entry.timestamp, +entry.timestamp);
        known.set(path, stamp(entry));
      } else if (!entry) {
        try { FS.unlink(path); } catch (e) { /* not here either */ }
        known.delete(path);
      }
    } finally {
      applying = false;
    }
  }

  function database() {
    return new Promise((resolve, reject) =>
      IDBFS.getDB(folder, (error, db) => (error ? reject(error) : resolve(db))));
  }
  // Reads the stored entries of `paths` in one transaction and hands them to `decide`, which
  // may put and delete in the same transaction; resolves when it is complete.
  async function exchange(paths, mode, decide) {
    const db = await database();
    return new Promise((resolve, reject) => {
      const transaction = db.transaction([IDBFS.DB_STORE_NAME], mode);
      const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      const stored = new Map();
      let left = paths.length;
      let result;
      for (const path of paths) {
        const request = store.get(path);
        request.onsuccess = () => {
          stored.set(path, request.result);
          if (--left === 0) result = decide(stored, store);
        };
      }
      transaction.oncomplete = () => resolve(result);
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error);
    });
  }

  // ---- the folder lock

  // Runs `task` holding the folder's Web Lock (where the browser has the API). After a task
  // that left a journal in the folder, the lock stays held until a task finds it gone.
  function underLock(task) {
    const release = (result) => {
      if (held && !localEntry(journal)) { held(); held = null; }
      return result;
    };
    if (held || !(navigator.locks && navigator.locks.request)) return task().then(release);
    return new Promise((resolve, reject) => {
      navigator.locks.request(lockName, async () => {
        try {
          resolve(await task());
        } catch (error) {
          reject(error);
          return;
        }
        if (localEntry(journal)) await new Promise((done) => { held = done; });
      });
    });
  }
  function releaseLock() {
    if (held) { held(); held = null; }
  }

  // ---- writing back and reading in

  // The storage's new entry for a changed path, decided against what it holds now: the local
  // file; or nothing, where it is gone; or, where another tab changed a file this tab only
  // appended to, the other tab's file with this tab's appended bytes after it. A file gone
  // here that another tab saved since stays, and comes back here.
  function decide(path, stored, appendedOnly) {
    const seen = known.get(path);
    const local = localEntry(path);
    const othersChanged = !unchanged(stored, seen);
    if (!local) return othersChanged ? { keep: true, restore: true } : { remove: true };
    if (!local.contents) return { put: local };
    if (othersChanged && stored && stored.contents && appendedOnly) {
      const base = seen ? seen.size : 0;
      if (samePrefix(stored.contents, local.contents, base)) {
        const merged = new Uint8Array(stored.contents.length + local.contents.length - base);
        merged.set(stored.contents);
        merged.set(local.contents.subarray(base), stored.contents.length);
        return { put: { timestamp: new Date(), mode: local.mode, contents: merged }, apply: true };
      }
    }
    if (!othersChanged && seen && unchanged(local, seen)) return { keep: true };
    return { put: local };
  }

  async function writeBack() {
    const paths = [...new Set([...changed, ...unkept.keys()])];
    const appendedOnly = new Set(paths.filter((path) =>
      !rewritten.has(path) && unkept.get(path) !== false));
    changed.clear();
    rewritten.clear();
    unkept.clear();
    if (!available || paths.length === 0) return;
    let outcome;
    try {
      outcome = await underLock(() => exchange(paths, 'readwrite', (stored, store) => {
        const decisions = new Map();
        for (const path of paths) {
          const decision = decide(path, stored.get(path), appendedOnly.has(path));
          if (decision.put) store.put(decision.put, path);
          if (decision.remove) store.delete(path);
          decisions.set(path, decision);
        }
        return { stored, decisions };
      }));
    } catch (error) {
      // The transaction wrote nothing.
      for (const path of paths) unkept.set(path, appendedOnly.has(path));
      throw error;
    }
    const shared = [];
    for (const [path, decision] of outcome.decisions) {
      if (decision.put) {
        if (decision.apply) applyLocally(path, decision.put); else known.set(path, stamp(decision.put));
      } else if (decision.remove) {
        known.delete(path);
      } else if (decision.restore) {
        applyLocally(path, outcome.stored.get(path));
      }
      if (!decision.keep && !path.slice(folder.length + 1).startsWith(privatePrefix)) {
        shared.push(path);
      }
    }
    if (channel && shared.length) channel.postMessage({ paths: shared });
    onKept();
  }

  // Writes the noted files back to the storage. Resolves to false when that failed.
  function keepFiles() {
    keeping = keeping.then(writeBack).then(() => true, (error) => {
      console.error('Kuoppala: files not kept:', error);
      return false;
    });
    return keeping;
  }

  // Reads in what another tab changed, except files this tab has changed since (they go back
  // merged at its next write-back) and the other tab's change in progress.
  function readIn(paths) {
    keeping = keeping.then(async () => {
      const wanted = paths.filter((path) => typeof path === 'string' &&
          path.startsWith(folder + '/') && !path.slice(folder.length + 1).includes('/') &&
          !path.slice(folder.length + 1).startsWith(privatePrefix));
      if (!available || wanted.length === 0) return;
      const stored = await exchange(wanted, 'readonly', (entries) => entries);
      for (const path of wanted) {
        if (!changed.has(path) && !unkept.has(path) &&
            !unchanged(stored.get(path), known.get(path))) {
          applyLocally(path, stored.get(path));
        }
      }
      onKept();
    }).catch((error) => console.error('Kuoppala: other tabs\' files not read:', error))
      .then(() => true);
  }
  if (channel) channel.onmessage = (event) => {
    if (event.data && Array.isArray(event.data.paths)) readIn(event.data.paths);
  };

  // ---- the folder's names

  function names() {
    return FS.readdir(folder).filter((name) => name !== '.' && name !== '..');
  }
  // Names are matched as the programs match them, without regard to letter case.
  function existingName(name) {
    const wanted = name.toUpperCase();
    return names().find((n) => n.toUpperCase() === wanted) || null;
  }
  // Writes a file of the folder; one of the same name in other letter case is replaced.
  function putFile(name, bytes) {
    const existing = existingName(name);
    if (existing && existing !== name) FS.unlink(folder + '/' + existing);
    FS.writeFile(folder + '/' + name, bytes);
  }

  // Mounts the folder and reads the stored files into it under the folder lock, then calls
  // `ready(true)`; `ready(false)` when the browser's storage cannot be used (no IndexedDB, or
  // it refuses), and the folder is kept only in memory.
  function mount(ready) {
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
    const populate = IDBFS.syncfs;
    IDBFS.syncfs = (mountPoint, reading, callback) => {
      if (reading) return populate(mountPoint, reading, callback);
      keepFiles().then((kept) => callback(kept ? null : new Error('files not kept')));
    };
    trackChanges();
    const done = (error) => {
      applying = false;
      if (error) {
        available = false;
        console.error('Kuoppala: the browser\'s storage is not available:', error);
      } else {
        for (const name of names()) {
          const path = folder + '/' + name;
          const entry = localEntry(path);
          if (entry && entry.contents) known.set(path, stamp(entry));
        }
      }
      ready(available);
    };
    let idb = null;
    try { idb = window.indexedDB; } catch (error) { /* refused outright */ }
    if (!idb) return done(new Error('no IndexedDB'));
    underLock(() => new Promise((resolve) => {
      applying = true;
      populate(FS.lookupPath(folder).node.mount, true, (error) => { done(error); resolve(); });
    })).catch(done);
  }

  return {
    folder, mount, keepFiles, names, existingName, putFile, releaseLock,
    hasChanges: () => changed.size > 0,
    set onKept(run) { onKept = run; },
  };
})();
