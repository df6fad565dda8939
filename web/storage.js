// SPDX-License-Identifier: GPL-2.0-or-later
// The programs' working folder kept in the browser's storage (IndexedDB), for the page script.
//
// This file relies on emscripten 3.1.6's file system internals, which are no public interface:
// - FS.open, FS.write, FS.rename, FS.unlink, FS.rmdir, FS.mkdir, FS.truncate, FS.ftruncate and
//   FS.getStream are wrapped or called to note which files a program changes;
// - IDBFS.getDB(mount point, callback), IDBFS.loadLocalEntry(path, callback) (an entry of
//   { timestamp, mode, contents }) and IDBFS.DB_STORE_NAME (the object store whose keys are
//   the files' full paths) are used to write single files back.
// If a newer emscripten renames or reshapes any of these, the notes or the write-back break:
// files are then no longer kept across reloads (the page logs "files not kept"), or, should
// a wrapped FS call change its arguments, changes go unnoticed. Check them at every update.
'use strict';

window.kuoppalaStorage = (function () {
  const folder = '/kuoppala';  // the working folder of both programs
  const changed = new Set();   // full paths changed since the last write-back
  let keeping = Promise.resolve();
  let onKept = () => {};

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
      onKept();
    }).catch((error) => console.error('Kuoppala: files not kept:', error));
    return keeping;
  }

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

  // Mounts the folder and reads the stored files into it; `ready` runs when they are there
  // (also when they could not be read).
  function mount(ready) {
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
    FS.syncfs(true, (error) => {
      if (error) console.error('Kuoppala: stored files not read:', error);
      trackChanges();
      ready();
    });
  }

  return {
    folder, mount, keepFiles, names, existingName, putFile,
    hasChanges: () => changed.size > 0,
    set onKept(run) { onKept = run; },
  };
})();
