// SPDX-License-Identifier: Zlib
// The page around the game: the download's progress, the player's files kept in the browser, the
// keys that stay the browser's, full screen, and what is shown when the game ends.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var stage = document.getElementById('stage');
  var loading = document.getElementById('loading');
  var bar = document.getElementById('bar');
  var statusLine = document.getElementById('status');
  var note = document.getElementById('note');
  var ended = document.getElementById('ended');
  var endedText = document.getElementById('endedText');
  var lastMessage = '';

  // The player's files live where the desktop game keeps them, under the home folder
  // (~/.local/share/starcorridor/: scores.dat, last.replay, replays/; ~/.config/starcorridor/settings.ini),
  // here in the browser's IndexedDB (emscripten's IDBFS mounted on the home folder). They are read
  // in before the game starts, and written back shortly after every file the game writes, renames or
  // removes there (and at once when the tab is hidden or the game ends).
  var HOME = '/home/web_user';
  var SYNC_DELAY_MS = 150;

  function say(text) { note.textContent = text; }

  // What the tests and the page see of the files' state in the browser.
  var storage = window.scStorage = {
    loaded: false,   // read in (or refused) before main
    refused: '',     // why the browser keeps nothing, '' while it does
    dirty: false,    // a change not yet written back
    writing: false,  // a write-back under way
    writes: 0,       // write-backs done
    idle: function () { return storage.loaded && !storage.dirty && !storage.writing; },
  };
  var syncTimer = 0;
  var failures = 0;  // write-backs failed in a row

  function megabytes(n) { return (n / 1048576).toFixed(1); }

  // "Downloading data... (loaded/total)" from the data file's loader, "" once it is all there.
  function setStatus(text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
    if (m) {
      var got = +m[1], total = +m[2];
      bar.max = total;
      bar.value = got;
      statusLine.textContent = 'Downloading ' + megabytes(got) + ' of ' + megabytes(total) + ' MB';
    } else if (text) {
      statusLine.textContent = text;
    }
  }

  function showEnded(text) {
    loading.hidden = true;
    canvas.style.visibility = 'hidden';
    document.getElementById('full').hidden = true;
    endedText.textContent = text;
    ended.hidden = false;
    document.getElementById('again').focus();
  }

  function refuse(why) {
    if (storage.refused) return;
    storage.refused = why;
    say('Scores and settings cannot be kept in this browser (' + why + '); play goes on.');
  }

  function writeBack() {
    if (syncTimer) { clearTimeout(syncTimer); syncTimer = 0; }
    if (storage.refused || !storage.loaded || storage.writing || !storage.dirty) return;
    storage.dirty = false;
    storage.writing = true;
    Module.FS.syncfs(false, function (err) {
      storage.writing = false;
      storage.writes++;
      if (err) {
        // A file the game renamed or removed while this was under way fails it once: again, and
        // only a store that keeps failing is taken as refused.
        if (++failures < 3) {
          storage.dirty = true;
          soon();
        } else {
          refuse(err.message || String(err));
        }
        return;
      }
      failures = 0;
      if (storage.dirty) soon();  // changed again while this was written
    });
  }
  function soon() {
    if (!syncTimer) syncTimer = setTimeout(writeBack, SYNC_DELAY_MS);
  }
  function changed(path) {
    if (typeof path !== 'string' || (path !== HOME && path.indexOf(HOME + '/') !== 0)) return;
    storage.dirty = true;
    soon();
  }

  // Every change the game makes to a file goes through one of these.
  function watchChanges(FS) {
    var wrap = function (name, paths) {
      var real = FS[name];
      FS[name] = function () {
        var r = real.apply(this, arguments);
        paths.apply(null, arguments);
        return r;
      };
    };
    wrap('close', function (stream) {
      if (stream && (stream.flags & 3) !== 0) changed(stream.path);  // opened for writing
    });
    ['mkdir', 'rmdir', 'unlink', 'truncate', 'symlink'].forEach(function (name) {
      wrap(name, function (path) { changed(path); });
    });
    wrap('rename', function (from, to) { changed(from); changed(to); });
  }

  function keepFilesInTheBrowser() {
    var FS = Module.FS;
    // emscripten's IDBFS stops the whole program where the browser has no IndexedDB at all.
    var idb = null;
    try { idb = window.indexedDB; } catch (e) { idb = null; }
    if (!idb) {
      refuse('this browser has no IndexedDB');
      storage.loaded = true;
      return;
    }
    try {
      FS.mount(FS.filesystems.IDBFS, {}, HOME);
    } catch (e) {
      refuse(String(e));
      storage.loaded = true;
      return;
    }
    watchChanges(FS);
    Module.addRunDependency('player-files');
    FS.syncfs(true, function (err) {
      if (err) refuse(err.message || String(err));
      storage.loaded = true;
      Module.removeRunDependency('player-files');
    });
    // Kept unless the browser runs short of room, where it may ask.
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
  }
  document.addEventListener('visibilitychange', function () { if (document.hidden) writeBack(); });
  window.addEventListener('pagehide', writeBack);

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      if (document.exitFullscreen) document.exitFullscreen().catch(function () {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function (e) { say('Full screen was refused: ' + e.message); });
    }
  }

  // The browser's own shortcuts (reload, new tab, find, zoom, address bar, developer tools) stay
  // the browser's: the game never sees them, so it cannot hold them back. Alt+Enter is full screen,
  // as on the desktop.
  function browsersOwn(e) {
    if ((e.ctrlKey || e.metaKey) && /^(Key[A-Z]|Digit[0-9]|Minus|Equal|Tab|PageUp|PageDown|Numpad(Add|Subtract|0))$/.test(e.code))
      return true;
    return /^F(5|6|11|12)$/.test(e.code);
  }
  function onKey(e) {
    if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (e.type === 'keydown' && !e.repeat) toggleFullscreen();
      return;
    }
    if (browsersOwn(e)) e.stopImmediatePropagation();
  }
  window.addEventListener('keydown', onKey, true);
  window.addEventListener('keyup', onKey, true);

  document.getElementById('full').addEventListener('click', function (e) {
    toggleFullscreen();
    e.currentTarget.blur();
    canvas.focus();
  });
  document.getElementById('again').addEventListener('click', function () { location.reload(); });
  canvas.addEventListener('mousedown', function () { canvas.focus(); });

  window.Module = {
    canvas: canvas,
    // The art is in /game of the preloaded data; the game finds it there and keeps the player's
    // files in the home folder.
    // ?show-fps in the address: the frame counter on, as --show-fps does (the benchmarks read its
    // lines); nothing else of the address reaches the program.
    arguments: ['--data', '/game'].concat(/(^\?|&)show-fps(&|$)/.test(location.search) ? ['--show-fps'] : []),
    preRun: [keepFilesInTheBrowser],
    setStatus: setStatus,
    monitorRunDependencies: function (left) {
      if (left === 0) statusLine.textContent = 'Starting';
    },
    onRuntimeInitialized: function () {
      loading.hidden = true;
      canvas.focus();
    },
    engine3d: {
      fullscreenElement: stage,
      showMessage: function (text) {
        lastMessage = text;
        console.warn(text);
      },
    },
    onExit: function (status) {
      writeBack();
      if (status === 0) showEnded('You left the game. Thank you for playing.');
      else showEnded('The game stopped: ' + (lastMessage || 'status ' + status));
    },
    onAbort: function (what) {
      showEnded('The game stopped unexpectedly' + (what ? ': ' + what : '') + '.');
    },
  };

  if (!window.WebAssembly) showEnded('This browser cannot run the game: it has no WebAssembly.');
  else if (!document.createElement('canvas').getContext('webgl2')) showEnded('This browser cannot run the game: it has no WebGL 2.');
  canvas.focus();
})();
