// Runs inside the game's module before main: the data folder lives in the browser's IndexedDB, read in
// before the game starts and written back whenever a save lands (the save's last step is a rename) and
// every few seconds for the event store. A failure to write is told to the game once, which logs it as it
// logs a folder it cannot write.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('kw-data');
  FS.syncfs(true, function (err) {
    if (err) Module['kwStorageError'] = String(err);
    if (Module['kwBeforeStart']) Module['kwBeforeStart'](FS);
    removeRunDependency('kw-data');
  });
  var syncing = false, again = false, told = false;
  function writeBack() {
    if (syncing) { again = true; return; }
    syncing = true; again = false;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err && !told) {
        told = true;
        Module['ccall']('kw_storage_failed', null, ['string'], [String(err && (err.message || err.name || err))]);
      }
      if (again) writeBack();
    });
  }
  Module['kwWriteBack'] = writeBack;
  var rename = FS.rename;
  FS.rename = function (from, to) {
    var r = rename.apply(FS, arguments);
    if (String(to).indexOf('/data/') === 0) writeBack();
    return r;
  };
  setInterval(writeBack, 5000);
  document.addEventListener('visibilitychange', function () { if (document.hidden) writeBack(); });
  window.addEventListener('pagehide', writeBack);
});
