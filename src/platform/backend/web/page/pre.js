// Runs inside the module before main: the save folder lives in IndexedDB, and
// only one tab of the game may write it.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var kDataDir = '/data';
  FS.mkdirTree(kDataDir);
  FS.mount(IDBFS, {}, kDataDir);

  // A second tab of the game would write over the first one's save.
  addRunDependency('save-lock');
  function startWithLock() {
    addRunDependency('save-load');
    FS.syncfs(true, function (err) {
      if (err) console.error('save: cannot read the saved game from IndexedDB: ' + err);
      // Only once the save is read: writing before would put an empty folder over it.
      setInterval(persist, 1000);
      document.addEventListener('visibilitychange', function () { if (document.hidden) persist(); });
      window.addEventListener('pagehide', persist);
      removeRunDependency('save-load');
    });
    removeRunDependency('save-lock');
  }
  if (navigator.locks && navigator.locks.request) {
    navigator.locks.request('whisker-beat-save', { ifAvailable: true }, function (lock) {
      if (!lock) {
        var text = 'Whisker Beat is already open in another tab. Play there, or close it and reload this one: ' +
                   'two tabs would overwrite each other\'s progress.';
        document.getElementById('notice').textContent = text;
        document.getElementById('notice').hidden = false;
        window.catgameFailed = text;
        return;
      }
      startWithLock();
      // Held for as long as the tab lives.
      return new Promise(function () {});
    });
  } else {
    startWithLock();
  }

  // The game writes its save as files; they reach IndexedDB on the next sync.
  var syncing = false;
  function persist() {
    if (syncing) return;
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error('save: cannot write the saved game to IndexedDB: ' + err);
    });
  }
  Module.catgamePersist = persist;
});
