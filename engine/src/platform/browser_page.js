// SPDX-License-Identifier: Zlib
// The page's side of the browser platform (platform/browser_platform.cpp): a clock that stops while
// the tab is hidden, waits for the next animation frame or a time (each one a yield to the page,
// through ASYNCIFY), full screen, and the engine's messages shown on the page.
//
// The page may give Module.engine3d.fullscreenElement (the element to show full screen; the
// canvas's parent by default) and Module.engine3d.showMessage(text) (where a run-time error is
// shown; the console otherwise).
mergeInto(LibraryManager.library, {
  $enginePage__postset: 'enginePage.init();',
  // What SDL's Web Audio device calls in the runtime (emscripten's own SDL port links these in).
  $enginePage__deps: ['$autoResumeAudioContext', '$dynCall'],
  $enginePage: {
    hiddenTotal: 0,   // ms the tab was hidden, left out of the clock
    hiddenAt: -1,     // when it was hidden, -1 while it shows
    lastFrame: 0,     // the clock at the last animation frame
    wantFull: -1,     // a full-screen request waiting for the player's next input (-1 none)
    requesting: false,
    init: function() {
      if (typeof document === 'undefined') return;
      if (document.hidden) enginePage.hiddenAt = performance.now();
      document.addEventListener('visibilitychange', function() {
        var t = performance.now();
        if (document.hidden) {
          if (enginePage.hiddenAt < 0) enginePage.hiddenAt = t;
        } else if (enginePage.hiddenAt >= 0) {
          enginePage.hiddenTotal += t - enginePage.hiddenAt;
          enginePage.hiddenAt = -1;
        }
      });
      // A request made before the player did anything on the page is refused by the browser: it
      // is made again inside the next key press or click.
      var retry = function() {
        if (enginePage.wantFull >= 0) {
          var on = enginePage.wantFull;
          enginePage.wantFull = -1;
          enginePage.fullscreen(on);
        }
      };
      ['keydown', 'mousedown', 'touchstart'].forEach(function(type) {
        window.addEventListener(type, retry, true);
      });
    },
    // Once the program has yielded, main's return goes to no one (the runtime called it long
    // before): the end of the last rewind hands it to exit() here, so the runtime shuts down and
    // the page hears the status (Module.onExit) as it would from a main that never waited.
    watchEnd: function() {
      if (Asyncify.asyncPromiseHandlers) return;
      Asyncify.asyncPromiseHandlers = {
        resolve: function(status) {
          try {
            exit(status);
          } catch (e) {
            if (!(e instanceof ExitStatus) && e !== 'unwind') throw e;
          }
        },
        reject: function(e) {
          if (e instanceof ExitStatus || e === 'unwind') return;  // exit() called inside the program
          setTimeout(function() { throw e; });
        },
      };
    },
    now: function() {
      var t = enginePage.hiddenAt >= 0 ? enginePage.hiddenAt : performance.now();
      return t - enginePage.hiddenTotal;
    },
    // Resolves after ms of the clock; while the tab is hidden the clock stands, so it waits for the
    // tab to show again rather than waking to find no time has passed.
    sleep: function(ms) {
      return new Promise(function(resolve) {
        var until = enginePage.now() + ms;
        var step = function() {
          if (document.hidden) {
            var shown = function() {
              if (document.hidden) return;
              document.removeEventListener('visibilitychange', shown);
              step();
            };
            document.addEventListener('visibilitychange', shown);
            return;
          }
          var left = until - enginePage.now();
          if (left <= 0) resolve();
          else setTimeout(step, Math.max(0, Math.ceil(left)));
        };
        setTimeout(step, Math.max(0, Math.ceil(ms)));
      });
    },
    element: function() {
      var cfg = Module['engine3d'] || {};
      if (cfg.fullscreenElement) return cfg.fullscreenElement;
      var canvas = Module['canvas'];
      return canvas ? (canvas.parentElement || canvas) : null;
    },
    fullscreen: function(on) {
      if (typeof document === 'undefined') return 0;
      var now = !!document.fullscreenElement;
      if (now === !!on) return 1;
      var active = !navigator.userActivation || navigator.userActivation.isActive;
      if (!active) {
        enginePage.wantFull = on ? 1 : 0;
        return 1;
      }
      var el = enginePage.element();
      var p = on ? (el && el.requestFullscreen ? el.requestFullscreen() : null)
                 : (document.exitFullscreen ? document.exitFullscreen() : null);
      if (!p) return 0;
      enginePage.requesting = true;
      p.then(function() { enginePage.requesting = false; },
             function(e) {
               enginePage.requesting = false;
               console.warn('Full screen was refused: ' + (e && e.message ? e.message : e));
             });
      return 1;
    },
  },

  engine_page_now__deps: ['$enginePage'],
  engine_page_now: function() { return enginePage.now(); },

  engine_page_next_frame__deps: ['$enginePage'],
  engine_page_next_frame: function() {
    enginePage.watchEnd();
    return Asyncify.handleAsync(function() {
      return new Promise(function(resolve) {
        requestAnimationFrame(function() { resolve(enginePage.now()); });
      });
    });
  },

  engine_page_sleep__deps: ['$enginePage'],
  engine_page_sleep: function(ms) {
    enginePage.watchEnd();
    return Asyncify.handleAsync(function() { return enginePage.sleep(ms); });
  },

  engine_page_fullscreen__deps: ['$enginePage'],
  engine_page_fullscreen: function(on) { return enginePage.fullscreen(on); },

  // 1 or 0 as the page shows now, -1 while a switch asked for has not happened yet.
  engine_page_fullscreen_state__deps: ['$enginePage'],
  engine_page_fullscreen_state: function() {
    if (typeof document === 'undefined') return 0;
    if (enginePage.requesting || enginePage.wantFull >= 0) return -1;
    return document.fullscreenElement ? 1 : 0;
  },

  engine_page_message: function(text) {
    var s = UTF8ToString(text);
    var cfg = Module['engine3d'] || {};
    if (cfg.showMessage) cfg.showMessage(s);
    else console.error(s);
  },
});
