// Runs inside the game's module before main. The data folder /data lives in memory while the page runs and
// in the browser's IndexedDB between visits, one record a path, as Emscripten's IDBFS lays it out (so what
// earlier builds stored still loads).
//
// IDBFS's own sync is not used: it reads the stored list in one transaction and writes in another, per file,
// so two tabs (or a save landing mid-sync) could leave the save from one tab beside the backup and the event
// store of another, and a refused write left it waiting forever. Here each write-back replaces the whole
// stored folder in one transaction: the later writer wins whole, and a refused one (quota, private mode)
// leaves the stored folder as it was. A tab writes only when its folder changed, so a tab left in the
// background never puts its old folder over a newer tab's. When the folder could not be read at all,
// nothing is written for the rest of the visit: it may hold progress this page never saw.
//
// A closing tab's transaction is often dropped with the tab, so what changed since the last stored
// write-back is also left in localStorage, which a closing page writes for sure, with the generation of the
// stored folder it extends. The next visit lays it over the stored folder only when that folder is still
// this generation: when another tab has written since, that tab's folder wins whole.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var ROOT = '/data', DB_NAME = '/data', DB_VERSION = 21, STORE = 'FILE_DATA';
  var GENERATION = 'kernelworks:generation', LAST_WORDS = 'kernelworks:last-words';
  var LAST_WORDS_BYTES = 1 << 20; // above this only the save and its backup are left: localStorage is small
  var db = null;
  var generation = null;     // of the stored folder this tab last read or wrote
  var stored = null;         // that folder, as path -> time and size
  var unreadable = null;     // why the stored folder could not be read; then nothing is written
  var queued = null;         // the folder as last handed to a write-back that has not failed
  var lastReason = null;     // the refusal last told to the game, so a repeated one is only counted
  var failures = 0;          // write-backs refused since the last that worked
  var scheduled = false;
  var stats = { commits: 0, failures: 0, committed: [] }; // for the page's test hook

  FS.mkdir(ROOT);
  FS.mount(MEMFS, {}, ROOT);

  function tell(fn, text, count) {
    // Before main has run the game's log is not there yet; the refusal is told at the first write-back.
    if (!Module['calledRun']) return false;
    Module['ccall'](fn, null, ['string', 'number'], [text, count || 0]);
    return true;
  }
  function reasonOf(e) {
    if (!e) return 'unknown error';
    return e.name ? e.name + (e.message ? ': ' + e.message : '') : String(e);
  }

  function openDb(done) {
    var req;
    try {
      req = indexedDB.open(DB_NAME, DB_VERSION);
    } catch (e) {
      return done(reasonOf(e));
    }
    req.onupgradeneeded = function () {
      var store = req.result.objectStoreNames.contains(STORE) ? req.transaction.objectStore(STORE)
                                                                 : req.result.createObjectStore(STORE);
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    req.onsuccess = function () {
      db = req.result;
      db.onclose = function () { db = null; }; // the browser dropped it (storage cleared); reopened on demand
      db.onversionchange = function () { db.close(); db = null; };
      done(null);
    };
    req.onerror = function (e) { e.preventDefault(); done(reasonOf(req.error)); };
  }

  // Every file and folder under /data with what tells a change: time and size.
  function folder() {
    var out = {};
    (function walk(dir) {
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name, st = FS.stat(path);
        out[path] = { mtime: st.mtime.getTime(), size: FS.isDir(st.mode) ? -1 : st.size, mode: st.mode };
        if (FS.isDir(st.mode)) walk(path);
      });
    })(ROOT);
    return out;
  }
  function same(a, b) {
    if (!a || !b) return false;
    var ka = Object.keys(a), kb = Object.keys(b);
    if (ka.length !== kb.length) return false;
    return ka.every(function (k) { return b[k] && a[k].mtime === b[k].mtime && a[k].size === b[k].size; });
  }

  function readStored(done) {
    var entries = [];
    var tx;
    try {
      tx = db.transaction([STORE], 'readonly');
    } catch (e) {
      return done(reasonOf(e));
    }
    tx.objectStore(STORE).openCursor().onsuccess = function (e) {
      var c = e.target.result;
      if (!c) return;
      entries.push([String(c.key), c.value]);
      c.continue();
    };
    tx.oncomplete = function () { done(null, entries); };
    tx.onabort = function () { done(reasonOf(tx.error)); };
  }

  // Lays the stored folder into memory; any record that cannot be laid makes the whole folder unreadable,
  // so that a half-read folder is never written back over the whole one.
  function layOut(entries) {
    entries.sort(function (a, b) { return a[0] < b[0] ? -1 : 1; });
    for (var i = 0; i < entries.length; i++) {
      var path = entries[i][0], e = entries[i][1];
      if (path === GENERATION) {
        generation = e;
        continue;
      }
      if (path.indexOf(ROOT + '/') !== 0 || !e || !(e.timestamp instanceof Date))
        throw new Error('the stored record ' + JSON.stringify(path.slice(0, 80)) + ' is not a file of ' + ROOT);
      if (FS.isDir(e.mode)) {
        FS.mkdirTree(path, e.mode);
      } else if (FS.isFile(e.mode) && e.contents) {
        FS.writeFile(path, new Uint8Array(e.contents), { canOwn: true });
        FS.chmod(path, e.mode);
      } else {
        throw new Error('the stored record ' + JSON.stringify(path.slice(0, 80)) + ' has no contents');
      }
      FS.utime(path, e.timestamp.getTime(), e.timestamp.getTime());
    }
  }

  addRunDependency('kw-data');
  openDb(function (err) {
    if (err) {
      unreadable = err;
    } else {
      readStored(function (err, entries) {
        if (err) {
          unreadable = err;
        } else {
          try {
            layOut(entries);
            queued = stored = folder();
            if (takeLastWords()) queued = null; // written back whole at the first chance
          } catch (e) {
            unreadable = reasonOf(e);
          }
        }
        start();
      });
      return;
    }
    start();
  });
  function start() {
    if (!unreadable && Module['kwBeforeStart']) Module['kwBeforeStart'](FS);
    removeRunDependency('kw-data');
  }

  function bytesText(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return text;
  }
  function textBytes(text) {
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }
  // What changed since the stored folder, left where a closing page can write it in time.
  function leaveLastWords() {
    if (unreadable) return;
    try {
      var now = folder(), changed = {}, bytes = 0;
      Object.keys(now).forEach(function (path) {
        var f = now[path], s = stored && stored[path];
        if (f.size < 0 || (s && s.mtime === f.mtime && s.size === f.size)) return;
        changed[path] = f;
        bytes += f.size;
      });
      // Nothing new here; what is left may be another tab's, newer than the stored folder.
      if (same(now, stored)) return;
      var files = {};
      Object.keys(changed).forEach(function (path) {
        if (bytes > LAST_WORDS_BYTES && path.indexOf(ROOT + '/GameSave.json') !== 0) return;
        var data = MEMFS.getFileDataAsTypedArray(FS.lookupPath(path).node);
        files[path] = { mtime: changed[path].mtime, mode: changed[path].mode, data: bytesText(data) };
      });
      localStorage.setItem(LAST_WORDS, JSON.stringify({ base: generation, folder: Object.keys(now), files: files }));
    } catch (e) {
      // No localStorage (private mode, full): the stored folder is at most a few seconds old.
    }
  }
  function takeLastWords() {
    var words;
    try {
      words = JSON.parse(localStorage.getItem(LAST_WORDS) || 'null');
    } catch (e) {
      return false;
    }
    if (!words || words.base !== generation || !words.files) return false;
    Object.keys(stored).forEach(function (path) {
      if (words.folder.indexOf(path) < 0 && !FS.isDir(FS.stat(path).mode)) FS.unlink(path);
    });
    Object.keys(words.files).forEach(function (path) {
      var f = words.files[path];
      if (path.indexOf(ROOT + '/') !== 0 || path.indexOf('/', ROOT.length + 1) >= 0) return;
      FS.writeFile(path, textBytes(f.data), { canOwn: true });
      FS.chmod(path, f.mode);
      FS.utime(path, f.mtime, f.mtime);
    });
    return true;
  }

  function refused(reason) {
    queued = null; // what is stored is older than this folder: the next write-back tries again
    failures++;
    stats.failures++;
    if (reason !== lastReason && tell('kw_storage_failed', reason, 0)) lastReason = reason;
  }
  function committed(snapshot, gen, now) {
    generation = gen;
    stored = now;
    try {
      localStorage.removeItem(LAST_WORDS); // whoever left them, they extend a folder no longer stored
    } catch (e) {}
    stats.commits++;
    stats.committed.push(snapshot);
    if (stats.committed.length > 8) stats.committed.shift();
    if (failures > 0) tell('kw_storage_works_again', lastReason || '', failures);
    failures = 0;
    lastReason = null;
  }

  // Puts the whole folder in one transaction, made now: a write-back asked for when the page goes away
  // is under way before the page is.
  function writeBack(force) {
    scheduled = false;
    if (unreadable) {
      if (lastReason !== unreadable && tell('kw_storage_unreadable', unreadable, 0)) lastReason = unreadable;
      return;
    }
    var now = folder();
    if (!force && same(now, queued)) return;
    if (!db) {
      openDb(function (err) { if (err) refused(err); else writeBack(true); });
      return;
    }
    var tx, snapshot = {}, gen = Date.now() + '-' + Math.random().toString(36).slice(2);
    try {
      tx = db.transaction([STORE], 'readwrite', { durability: 'strict' });
      var store = tx.objectStore(STORE);
      store.clear();
      store.put(gen, GENERATION);
      Object.keys(now).sort().forEach(function (path) {
        var f = now[path];
        var record = { timestamp: new Date(f.mtime), mode: f.mode };
        // A copy of exactly the file's bytes: a view would store the file's whole spare capacity.
        if (f.size >= 0) record.contents = MEMFS.getFileDataAsTypedArray(FS.lookupPath(path).node).slice();
        store.put(record, path);
        snapshot[path] = [f.mtime, f.size];
      });
    } catch (e) {
      if (tx) try { tx.abort(); } catch (ignored) {}
      refused(reasonOf(e));
      return;
    }
    queued = now;
    // A failed put aborts the whole transaction (its error is not prevented), so nothing is half written.
    tx.oncomplete = function () { committed(snapshot, gen, now); };
    tx.onabort = function () { refused(reasonOf(tx.error)); };
  }
  // A save ends with renames (the temp file over the save, the save to its backup): written back once,
  // when the game's call returns, not for each rename.
  function soon() {
    if (scheduled) return;
    scheduled = true;
    queueMicrotask(function () { writeBack(false); });
  }
  Module['kwWriteBack'] = writeBack;
  // Called by the game once its log is set up: a folder that could not be read is said at the start.
  Module['kwStorageAtStart'] = function () {
    if (unreadable && tell('kw_storage_unreadable', unreadable, 0)) lastReason = unreadable;
  };
  Module['kwStorageStats'] = function () { return JSON.parse(JSON.stringify(stats)); };
  var rename = FS.rename;
  FS.rename = function (from, to) {
    var r = rename.apply(FS, arguments);
    if (String(to).indexOf(ROOT + '/') === 0) soon();
    return r;
  };
  // The event store and the log change without renames.
  setInterval(function () { writeBack(false); }, 5000);
  // Hidden is where a phone's tab may end: the game pauses (and saves), the folder goes to the storage, and
  // what the storage may not get in time is left in localStorage. pagehide comes first when a tab closes.
  function pause(paused) {
    if (Module['calledRun']) Module['ccall']('kw_set_paused', null, ['number'], [paused ? 1 : 0]);
    if (!paused) return;
    writeBack(false);
    leaveLastWords();
  }
  window.addEventListener('pagehide', function () { pause(true); });
  window.addEventListener('pageshow', function (e) { if (e.persisted) pause(false); });
  document.addEventListener('visibilitychange', function () { pause(document.hidden); });
});
