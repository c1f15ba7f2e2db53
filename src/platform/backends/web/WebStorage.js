// Linked in front of the game (--pre-js). The data folder lives in the
// browser's IndexedDB: it is read in before main() starts, and every change
// to it is written back right after the frame that made it, so a reload or a
// closed tab keeps everything the game had saved.
//
// The copy in IndexedDB only ever changes between frames. A world save or a
// preference commit runs start to finish inside one frame (temporary file,
// flush, rename), so what IndexedDB holds is always a state the game left
// on purpose: the same atomic-save rule as on a disk.
var Module = typeof Module != 'undefined' ? Module : {};
Module['bhDataDir'] = '/data';
// Workers of the threaded build run this file too; the folder is the main
// thread's alone (their file calls are carried out there).
if (typeof ENVIRONMENT_IS_PTHREAD == 'undefined' || !ENVIRONMENT_IS_PTHREAD)
Module['preRun'] = [].concat(Module['preRun'] || [], [function() {
  var dir = Module['bhDataDir'];
  var prefix = dir + '/';
  var inside = function(path) { return typeof path == 'string' && (path === dir || path.indexOf(prefix) === 0); };
  // syncedFrom: when the last write that succeeded began; whatever changed
  // since then may not be in IndexedDB yet.
  var storage = { syncing: false, again: false, scheduled: false, flushes: 0, failures: 0, lastError: '',
                  failing: false, guard: 'locks', syncedFrom: 0, direct: 0 };
  Module['bhStorage'] = storage;

  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  addRunDependency('bh-data');
  var readIn = function() {
    FS.syncfs(true, function(err) {
      if (err) {
        // Nothing saved can be read: the game still starts, with a fresh folder.
        console.warn('Blockhaven: the saved data could not be read from the browser: ' + err);
      }
      removeRunDependency('bh-data');
    });
  };
  // One game per browser profile, as one per data folder on the desktop: two
  // tabs would each write their own copy of the folder over the other's (the
  // first tab's next flush deletes what the second one wrote).
  var refuse = function() {
    if (Module['onBhEvent']) Module['onBhEvent']('busy', '');
  };
  if (typeof navigator != 'undefined' && navigator.locks) {
    // The lock is held for as long as the tab lives.
    navigator.locks.request('blockhaven-data', { ifAvailable: true }, function(lock) {
      if (!lock) {
        refuse();
        return;  // the game never starts in this tab
      }
      readIn();
      return new Promise(function() {});
    });
  } else if (typeof BroadcastChannel != 'undefined') {
    // Without Web Locks (a page served over plain http on any name but
    // localhost) the site's tabs settle it among themselves: a starting tab
    // asks, the running one answers "held", and of two tabs starting at
    // once the one with the smaller ticket runs. The running tab answers
    // for as long as it lives.
    var channel = new BroadcastChannel('blockhaven-data');
    var ticket = Math.random();
    var state = 'asking';
    var lose = function() {
      state = 'refused';
      channel.close();
      refuse();
    };
    channel.onmessage = function(e) {
      var m = e.data || {};
      if (m.type === 'claim') {
        if (state === 'running') channel.postMessage({ type: 'held' });
        else if (state === 'asking' && m.ticket < ticket) lose();
      } else if (m.type === 'held' && state === 'asking') {
        lose();
      }
    };
    storage.guard = 'broadcast';
    channel.postMessage({ type: 'claim', ticket: ticket });
    setTimeout(function() {
      if (state !== 'asking') return;
      state = 'running';
      readIn();
    }, 500);
  } else {
    readIn();
  }

  var flush = function() {
    storage.scheduled = false;
    if (storage.syncing) { storage.again = true; return; }
    storage.syncing = true;
    var startedAt = Date.now();
    FS.syncfs(false, function(err) {
      storage.syncing = false;
      // The game says a failing write in the window (it watches `failing`).
      if (err) {
        storage.failures++;
        storage.failing = true;
        storage.lastError = String(err);
        console.warn('Blockhaven: saving to the browser failed: ' + err);
      } else {
        storage.flushes++;
        storage.failing = false;
        storage.syncedFrom = startedAt;
      }
      if (storage.again) { storage.again = false; flush(); }
      if (Module['onBhFlushed']) Module['onBhFlushed'](!err);
    });
  };
  // After the frame that wrote: the event loop only runs this once the
  // game's frame has returned, so a save is never caught halfway.
  var changed = function() {
    if (storage.scheduled) return;
    storage.scheduled = true;
    setTimeout(flush, 0);
  };
  Module['bhFlushData'] = flush;

  // A page that is going away gets no later turn of the event loop, and
  // FS.syncfs first lists what IndexedDB holds (an answer that would come
  // too late) before it writes. So every file and folder changed since the
  // last write began is put in one transaction started right here; the
  // browser completes a transaction it was given before the page went. The
  // regular write reconciles the rest (removals) next time the game runs.
  Module['bhFlushDataNow'] = function() {
    var db = IDBFS.dbs[dir];
    if (!db) { flush(); return; }
    var dirty = [];
    var walk = function(path) {
      var st = FS.stat(path);
      var fresh = st.mtime.getTime() >= storage.syncedFrom - 1000;
      if (FS.isDir(st.mode)) {
        if (path !== dir && fresh) dirty.push(path);
        FS.readdir(path).forEach(function(name) {
          if (name !== '.' && name !== '..') walk(path + '/' + name);
        });
      } else if (FS.isFile(st.mode) && fresh) {
        dirty.push(path);
      }
    };
    var failed = function(e) {
      storage.failures++;
      storage.failing = true;
      storage.lastError = String(e);
      console.warn('Blockhaven: saving to the browser as the page closes failed: ' + e);
    };
    try {
      walk(dir);
      var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      tx.onabort = function() { failed(tx.error || 'the transaction was aborted'); };
      var store = tx.objectStore(IDBFS.DB_STORE_NAME);
      dirty.forEach(function(path) {
        IDBFS.loadLocalEntry(path, function(err, entry) { if (err) failed(err); else store.put(entry, path); });
      });
      // Left to commit by itself, the transaction waits for the puts'
      // answers, a turn of the event loop the closing page may never get,
      // and the browser then drops it with the page. Asked to commit now,
      // it is the browser's to finish.
      if (tx.commit) tx.commit();
      storage.direct++;
    } catch (e) {
      failed(e);
    }
  };

  var watch = function(name, pathOf) {
    var original = FS[name];
    FS[name] = function() {
      var result = original.apply(FS, arguments);
      if (inside(pathOf.apply(null, arguments))) changed();
      return result;
    };
  };
  var streamPath = function(stream) { return stream && stream.path; };
  watch('write', streamPath);
  watch('truncate', function(path) { return typeof path == 'string' ? path : ''; });
  watch('ftruncate', function(fd) { var s = FS.getStream(fd); return s && s.path; });
  watch('rename', function(from, to) { return inside(from) ? from : to; });
  watch('unlink', function(path) { return path; });
  watch('rmdir', function(path) { return path; });
  watch('mkdir', function(path) { return path; });
}]);
