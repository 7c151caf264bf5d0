# SPDX-License-Identifier: Zlib
"""The browser build played in headless Chromium, as a player would: served from build-web/ on
127.0.0.1 as any static host serves it, driven through the DevTools protocol.

  web_test.py BUILD_WEB CASE [--shots DIR]

CASE is one of the functions named case_* below (ctest runs each as its own test, side by side).
Every case also fails on any console error or uncaught exception in the page. --shots keeps a
screenshot of each screen it passes through, to look at.
"""
import os
import re
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Server  # noqa: E402

HOME = "/home/web_user"
SCORES = HOME + "/.local/share/starcorridor/scores.dat"
SETTINGS = HOME + "/.config/starcorridor/settings.ini"
LAST_REPLAY = HOME + "/.local/share/starcorridor/last.replay"
STEPS_PER_SECOND = 25
# The bits of a replay's step (world/replay.h's ReplayKey).
REPLAY_LEFT, REPLAY_RIGHT, REPLAY_FIRE = 1, 2, 16


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


class Page:
    """The game's page in one browser: where its canvas is, what it shows, the game's own points."""

    def __init__(self, browser, server, shots):
        self.b, self.server, self.shots = browser, server, shots

    def load(self, path="index.html"):
        self.b.open(self.server.url(path))
        check(self.b.wait_for("window.scStorage && scStorage.loaded && document.getElementById('loading').hidden", 30),
              "the page did not load and start the game within 30 s")
        check(self.wait_drawn(10), "nothing was drawn on the canvas within 10 s of the start")

    def rect(self):
        r = self.b.eval("(function(){var r=canvas.getBoundingClientRect();"
                        "return [r.left, r.top, r.width, r.height, canvas.width, canvas.height, devicePixelRatio,"
                        " innerWidth, innerHeight];})()")
        return r

    def at(self, x, y):
        """A point of the game's 800 x 600 screen, on the page."""
        left, top, w, h = self.rect()[:4]
        return left + x * w / 800.0, top + y * h / 600.0

    def click(self, x, y):
        px, py = self.at(x, y)
        self.b.move(px, py)
        self.b.pump(0.3)
        self.b.click(px, py)

    def look(self, name=None, scale=0.25):
        left, top, w, h = self.rect()[:4]
        path = os.path.join(self.shots, name + ".png") if (self.shots and name) else None
        if path:
            self.b.screenshot(path)
        return self.b.screenshot(None, clip=(left, top, w, h), scale=scale)

    @staticmethod
    def drawn(img):
        """Whether a picture is a drawn screen: bright pixels and colours, not one flat fill."""
        px = img.region(0, 0, img.w, img.h)
        bright = sum(1 for p in px if max(p) > 150)
        colours = len({(r >> 5, g >> 5, b >> 5) for r, g, b in px})
        return bright > len(px) // 1000 and colours >= 8

    def wait_drawn(self, seconds):
        end = time.time() + seconds
        while time.time() < end:
            if self.drawn(self.look()):
                return True
            self.b.pump(0.2)
        return False

    @staticmethod
    def difference(a, b):
        pa, pb = a.region(0, 0, a.w, a.h), b.region(0, 0, b.w, b.h)
        return sum(abs(x[i] - y[i]) for x, y in zip(pa, pb) for i in range(3)) / (3.0 * len(pa))

    def file(self, path):
        """A file of the page's file system, as text (None when there is none)."""
        return self.b.eval("(function(){try{return new TextDecoder('latin1').decode(Module.FS.readFile(%r));}"
                           "catch(e){return null;}})()" % path)

    def stored(self):
        """Until everything the game changed is in IndexedDB."""
        check(self.b.wait_for("scStorage.idle()", 10), "the player's files were not written back within 10 s")

    def replay(self):
        """The steps of the last game, as its replay kept them."""
        data = self.b.eval("(function(){try{return Array.from(Module.FS.readFile(%r));}catch(e){return null;}})()"
                           % LAST_REPLAY)
        return replay_steps(bytes(data) if data is not None else None)

    def window(self, state):
        """Minimizes the browser's window ("minimized": the page is hidden, as behind another tab or
        window, and gets no animation frames) or shows it again ("normal")."""
        w = self.b.page("Browser.getWindowForTarget")["windowId"]
        self.b.call("Browser.setWindowBounds", {"windowId": w, "bounds": {"windowState": state}})

    def no_errors(self):
        errs = self.b.errors()
        check(not errs, "the console shows errors: %s" % errs)


def replay_steps(data):
    """The keys each step of a replay read (one int a step), from the file's bytes."""
    check(data is not None and data[:8] == b"SCREPLAY", "no replay of the game was kept")
    pos = 8 + 1 + 4
    pos += 1 + data[pos]  # the recording build's version
    pos += 4 + 1 + 1      # random state at the start, view, end
    steps = struct.unpack_from("<I", data, pos)[0]
    pos += 4 + 4 + 4
    runs = struct.unpack_from("<I", data, pos)[0]
    pos += 4
    out = []
    for _ in range(runs):
        keys = data[pos]
        pos += 1
        count, shift = 0, 0
        while True:
            b = data[pos]
            pos += 1
            count |= (b & 127) << shift
            shift += 7
            if not b & 128:
                break
        out += [keys] * count
    check(len(out) == steps, "the replay's runs make %d steps, its header says %d" % (len(out), steps))
    return out


def held(steps, bit):
    """The first and the last step that read `bit` held (None when none did)."""
    at = [i for i, k in enumerate(steps) if k & bit]
    return (at[0], at[-1]) if at else None


# ---- the cases ----

def case_title_and_play(p):
    """The title is drawn, the canvas takes the keys and sits centred at 4:3, crisp (one canvas pixel
    to a screen pixel); the progress bar knew the data's size; Enter starts a game whose frames move."""
    p.load()
    check(p.drawn(p.look("title")), "the title screen is blank")
    check(p.b.eval("document.activeElement === canvas"), "the canvas does not have the keyboard")
    left, top, w, h, bw, bh, dpr, iw, ih = p.rect()
    check(abs(w / h - 4.0 / 3.0) < 0.01, "the canvas is %gx%g, not 4:3" % (w, h))
    check(abs(left * 2 + w - iw) <= 2 and abs(top * 2 + h - ih) <= 2, "the canvas is not centred")
    check(abs(w - iw) <= 2 or abs(h - ih) <= 2, "the canvas does not fill the window one way")
    check(abs(bw - w * dpr) <= 2 and abs(bh - h * dpr) <= 2,
          "the canvas draws %dx%d pixels into %gx%g on the screen" % (bw, bh, w * dpr, h * dpr))
    data = os.path.getsize(os.path.join(p.server.folder, "starcorridor.data"))
    check(p.b.eval("document.getElementById('bar').max") == data, "the progress bar did not know the data's size")
    p.b.tap("Enter")
    p.b.pump(2.5)
    a = p.look("play_1")
    p.b.pump(0.6)
    b = p.look("play_2")
    check(p.drawn(a) and p.drawn(b), "the game's frames are blank")
    check(p.difference(a, b) > 1.0, "the game's frames do not move")
    p.no_errors()


def case_high_dpi(p):
    """On a screen of two device pixels to a CSS pixel the canvas draws at the screen's pixels, and
    follows the window when it is resized."""
    p.b.page("Emulation.setDeviceMetricsOverride", {"width": 1000, "height": 700, "deviceScaleFactor": 2, "mobile": False})
    p.load()
    for width in (1000, 1200, 700):
        p.b.page("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": 700, "deviceScaleFactor": 2, "mobile": False})
        p.b.pump(1)
        left, top, w, h, bw, bh, dpr, iw, ih = p.rect()
        check(dpr == 2, "the page's pixel ratio is %s" % dpr)
        check(abs(w / h - 4.0 / 3.0) < 0.01 and min(abs(w - iw), abs(h - ih)) <= 2,
              "at %d x 700 the canvas is %g x %g" % (width, w, h))
        check(abs(bw - 2 * w) <= 2 and abs(bh - 2 * h) <= 2,
              "at %d x 700 the canvas draws %d x %d pixels into %g x %g" % (width, bw, bh, 2 * w, 2 * h))
    check(p.drawn(p.look("high_dpi")), "nothing is drawn")
    p.no_errors()


def case_keys_and_fullscreen(p):
    """Arrows and Space are the game's (the page never scrolls), the browser's own shortcuts stay
    its own; the page's button and Alt+Enter switch full screen."""
    # The first listener of all notes, once the key's handling is over, whether anyone kept the
    # browser from its default.
    p.b.page("Page.addScriptToEvaluateOnNewDocument", {"source":
             "window.seen = {}; window.addEventListener('keydown', function (e) { setTimeout(function () {"
             " seen[(e.ctrlKey ? 'Ctrl+' : '') + e.code] = e.defaultPrevented; }); }, true);"})
    p.load()
    for k in ("ArrowDown", "ArrowUp", "Space"):
        p.b.tap(k)
    p.b.key("f", True, modifiers=2)  # Ctrl+F: the browser's find
    p.b.key("f", False, modifiers=2)
    p.b.pump(0.3)
    seen = p.b.eval("seen")
    # Space stays a key with text (the name entry types it), so its default is left alone: the page
    # has nothing to scroll.
    for k in ("ArrowDown", "ArrowUp"):
        check(seen.get(k) is True, "%s would reach the page (scroll it): %s" % (k, seen))
    check(p.b.eval("document.scrollingElement.scrollHeight <= innerHeight"), "the page has something to scroll")
    check(seen.get("Ctrl+KeyF") is False, "the game took Ctrl+F from the browser: %s" % seen)
    check(p.b.eval("scrollX === 0 && scrollY === 0"), "the page scrolled")
    p.b.eval("document.getElementById('full').getBoundingClientRect().toJSON()")
    r = p.b.eval("document.getElementById('full').getBoundingClientRect().toJSON()")
    p.b.click(r["x"] + r["width"] / 2, r["y"] + r["height"] / 2)
    check(p.b.wait_for("document.fullscreenElement === document.getElementById('stage')", 5),
          "the page's button did not switch to full screen")
    check(p.b.eval("document.activeElement === canvas"), "the keyboard did not go back to the canvas")
    p.b.pump(0.5)
    check(p.drawn(p.look("fullscreen")), "nothing is drawn in full screen")
    p.b.tap("Enter", modifiers=1)  # Alt+Enter
    check(p.b.wait_for("document.fullscreenElement === null", 5), "Alt+Enter did not leave full screen")
    p.no_errors()


def name_entry_shown(p):
    """The name entry's heading: large light cyan letters across the middle of the screen (the
    table after a game that made no high score has none there)."""
    img = p.look()
    px = img.region(0, int(img.h * 0.36), img.w, int(img.h * 0.52))
    return sum(1 for r, g, b in px if b > 200 and g > 170 and r < 190) > len(px) // 50


def case_scores_kept(p):
    """A game played to its end reaches the name entry; the name is in the table the game keeps in
    the browser, there still after a reload, and shown by the table screen."""
    p.load()
    check(p.file(SCORES) is None, "a new profile already has a table")
    for attempt in range(4):  # a game that hit nothing makes no high score: another one
        p.b.tap("Enter")
        p.b.pump(2)
        # Fire all the way, weaving: enough hits to score.
        p.b.key("Space")
        for k in ("ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight"):
            p.b.key(k)
            p.b.pump(1.6)
            p.b.key(k, False)
        p.b.key("Space", False)
        p.look("play")
        p.b.tap("Escape")
        p.b.pump(2.5)
        if name_entry_shown(p):
            break
        p.look("no_high_score_%d" % attempt)
        p.b.tap("Enter")  # the table, back to the title
        p.b.pump(1.5)
    p.look("name_entry")
    p.b.type_text("ZED")
    p.b.tap("Enter")
    p.b.pump(1.5)
    p.look("table_after_game")
    p.stored()
    table = p.file(SCORES)
    check(table is not None and "ZED" in table, "the name did not reach the table (no high score: is the game scoring?)")
    p.b.tap("Enter")
    p.b.pump(1)
    p.load()
    check(p.file(SCORES) == table, "the table after a reload is not the one written")
    p.click(600, 410)  # High Scores
    p.b.pump(1.5)
    check(p.drawn(p.look("table_after_reload")), "the table screen is blank")
    p.no_errors()


def case_setting_kept(p):
    """A setting changed in Options is in settings.ini after a reload (and the game reads it back),
    even when the first write-back fails (as one does when the game renames a file under it)."""
    p.load()
    p.b.eval("(function(){var real = Module.FS.syncfs, n = 0; Module.FS.syncfs = function (populate, done) {"
             " if (!populate && n++ === 0) { setTimeout(function () { done(new Error('No such file or directory')); }); return; }"
             " return real.apply(this, arguments); };})()")
    p.click(61, 538)  # Options
    p.b.pump(1.5)
    p.look("options")
    for _ in range(5):  # past sound, effects, music, full screen and render scale to the view
        p.b.tap("ArrowDown")
        p.b.pump(0.15)
    p.b.tap("Enter")
    p.b.pump(0.5)
    p.look("options_changed")
    p.stored()
    check("cockpit" in (p.file(SETTINGS) or ""), "the changed view is not in settings.ini: %r" % p.file(SETTINGS))
    check(not p.b.eval("scStorage.refused"), "one failed write-back was taken for refused storage")
    p.b.tap("Escape")
    p.b.pump(0.5)
    p.load()
    ini = p.file(SETTINGS) or ""
    check(re.search(r"^view\s*=\s*cockpit\s*$", ini, re.M), "settings.ini after a reload: %r" % ini)
    p.no_errors()


def storage_refused(p, script):
    p.b.page("Page.addScriptToEvaluateOnNewDocument", {"source": script})
    p.load()
    note = p.b.eval("document.getElementById('note').textContent")
    check("cannot be kept" in note and "\n" not in note, "the page does not say storage was refused: %r" % note)
    check(p.b.eval("getComputedStyle(document.getElementById('note')).display") != "none", "the note is hidden")
    p.look("storage_refused")
    p.b.tap("Enter")
    p.b.pump(2)
    a = p.look()
    p.b.pump(0.6)
    check(p.difference(a, p.look("storage_refused_play")) > 1.0, "the game does not play on")
    p.b.tap("Escape")  # the game's end writes its replay: no harm without storage
    p.b.pump(2)
    check(p.drawn(p.look("storage_refused_after")), "nothing is drawn after the game")
    p.no_errors()


def case_storage_refused(p):
    """Where the browser refuses storage (as with cookies blocked) the page says so in one line and
    the game plays on."""
    storage_refused(p, "IDBFactory.prototype.open = function () {"
                       " throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };")


def case_storage_missing(p):
    """The same where the browser has no IndexedDB at all."""
    storage_refused(p, "Object.defineProperty(window, 'indexedDB', {value: undefined});")


def case_quit(p):
    """Quit on the title ends the game; the page says so, with a button that plays again."""
    p.load()
    p.click(200, 401)  # Quit
    check(p.b.wait_for("!document.getElementById('ended').hidden", 10), "Quit did not end the game in the page")
    text = p.b.eval("document.getElementById('endedText').textContent")
    check("left the game" in text, "the page says: %r" % text)
    p.b.screenshot(os.path.join(p.shots, "quit.png") if p.shots else None)
    r = p.b.eval("document.getElementById('again').getBoundingClientRect().toJSON()")
    p.b.click(r["x"] + r["width"] / 2, r["y"] + r["height"] / 2)
    p.b.pump(0.5)
    p.load()
    check(p.drawn(p.look("title_again")), "Play again did not bring the title back")
    p.no_errors()


def case_replays(p):
    """The kept games (the shipped demo, and a longer one that reaches the boss) end in the browser
    as on the desktop: steps, score, random source and every step's world digest."""
    desktop, art = p.desktop_replaycheck
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = subprocess.run([desktop, os.path.join(root, "dist/demo.replay") + ":0",
                          os.path.join(root, "tests/replay/golden_game.replay") + ":160"],
                         cwd=art, capture_output=True, text=True, timeout=300)
    want = re.findall(r"steps \d+ score \d+ rand \w+ digest \w+: ok", out.stdout)
    check(len(want) == 2 and out.returncode == 0, "the desktop's replaycheck: %s %s" % (out.stdout, out.stderr))
    p.b.open(p.server.url("replaycheck.html"))
    check(p.b.wait_console(r"^replaycheck exit", 240), "the browser's replaycheck did not finish")
    lines = [t for _, t, _ in p.b.console if t.startswith("replay ")]
    got = [m.group(0) for t in lines for m in [re.search(r"steps \d+ score \d+ rand \w+ digest \w+: .*", t)] if m]
    check(got == want, "the browser played the kept games otherwise:\n  browser %s\n  desktop %s" % (got, want))
    # The longer game ends as its golden trace does.
    check("steps 7735 score 87200 rand 76cffba5" in got[1], "the long game's end: %s" % got[1])
    p.no_errors()


# What the page heard of the keys and of its own visibility, on its own clock.
MARKS = ("window.marks = [];"
         "['keydown', 'keyup'].forEach(function (t) { window.addEventListener(t, function (e) {"
         " if (!e.repeat) marks.push([t + ' ' + e.code, performance.now()]); }, true); });"
         "document.addEventListener('visibilitychange', function () {"
         " marks.push([document.visibilityState, performance.now()]); });"
         "window.rafs = 0; (function f() { rafs++; requestAnimationFrame(f); })();")


def case_hidden_tab(p):
    """A hidden tab stops the game's clock as the pause does: the world takes no steps while the
    page is hidden and none to catch up when it shows again, and goes on at 25 a second."""
    p.b.page("Page.addScriptToEvaluateOnNewDocument", {"source": MARKS})
    p.load()
    p.b.tap("Enter")
    p.b.pump(1.5)
    p.b.key("ArrowLeft")   # steps that read Left: the rate before
    p.b.pump(1.0)
    p.b.key("ArrowLeft", False)
    p.b.pump(0.3)
    clock0, wall0, rafs0 = p.b.eval("[enginePage.now(), performance.now(), rafs]")
    p.window("minimized")
    p.b.pump(3)
    rafs1 = p.b.eval("rafs")
    p.window("normal")
    p.b.pump(0.3)
    clock1, wall1 = p.b.eval("[enginePage.now(), performance.now()]")
    p.b.key("ArrowRight")  # steps that read Right: the rate after
    p.b.pump(3.0)
    p.b.key("ArrowRight", False)
    p.b.pump(0.3)
    p.look("hidden_tab_after")
    p.b.tap("Escape")
    p.b.pump(1.5)
    marks = p.b.eval("marks")
    at = {}
    for what, t in marks:
        at.setdefault(what, t / 1000.0)
    check("hidden" in at and "visible" in at, "the page was never hidden and shown again: %s" % marks)
    hidden = at["visible"] - at["hidden"]
    check(hidden > 2.5, "the page was hidden for %.2f s only" % hidden)
    check(rafs1 - rafs0 <= 2, "the hidden page still had animation frames (%d)" % (rafs1 - rafs0))
    steps = p.replay()
    left, right = held(steps, REPLAY_LEFT), held(steps, REPLAY_RIGHT)
    check(left and right, "the arrows did not reach the game's steps: %s %s" % (left, right))

    # One step a tick at most, however late: a machine too busy to draw in time takes fewer steps
    # (some leeway below), never more (a burst, or steps while hidden, would be ~75 more).
    def expect(first, last, since, until, what, slack=6):
        want = (until - since) * STEPS_PER_SECOND
        got = last - first
        check(want * 0.8 - slack <= got <= want + slack, "%s: %d steps where %.0f were due" % (what, got, want))

    expect(left[0], left[1], at["keydown ArrowLeft"], at["keyup ArrowLeft"], "before the page was hidden")
    # From the end of Left to the start of Right the page was hidden for ~3 s: 75 steps more than
    # the time it showed, had the world stepped then or caught up after.
    check(at["keyup ArrowLeft"] < at["hidden"] and at["visible"] < at["keydown ArrowRight"], "marks out of order: %s" % marks)
    expect(left[1], right[0], at["keyup ArrowLeft"], at["keydown ArrowRight"] - hidden,
           "across the hidden %.1f s (less them)" % hidden)
    expect(right[0], right[1], at["keydown ArrowRight"], at["keyup ArrowRight"], "after the page showed again")
    # The engine's clock, what every timer of the game reads, went on by the time shown only. (Play
    # never catches up on ticks it missed, so the steps alone would not show a clock that ran on
    # while hidden: the tick it waited for would just come at once.)
    ran = (clock1 - clock0) / 1000.0
    shown = (wall1 - wall0) / 1000.0 - hidden
    check(abs(ran - shown) < 0.1, "the engine's clock went on %.2f s over %.2f s shown" % (ran, shown))
    p.no_errors()


# A standard-mapping pad as the browser's gamepad support gives one: navigator.getGamepads() lists
# it (from the start, or once padPlug() has announced it with gamepadconnected, as a browser does
# at the pad's first press); padButton and padAxis move its controls.
FAKE_PAD = """
(function () {
  var pad = {id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
             timestamp: performance.now(), axes: [0, 0, 0, 0], buttons: []};
  for (var i = 0; i < 17; i++) pad.buttons.push({pressed: false, touched: false, value: 0});
  var pads = [];
  Object.defineProperty(navigator, 'getGamepads', {configurable: true, value: function () { return pads; }});
  function touched() { pad.timestamp = performance.now(); }
  window.padPlug = function () {
    pads = [pad];
    touched();
    var e = new Event('gamepadconnected');
    e.gamepad = pad;
    window.dispatchEvent(e);
  };
  window.padButton = function (i, on) {
    pad.buttons[i] = {pressed: on, touched: on, value: on ? 1 : 0};
    touched();
  };
  window.padAxis = function (i, v) { pad.axes[i] = v; touched(); };
  if (%s) padPlug();
})();
"""
# The standard mapping's buttons.
PAD_A, PAD_START, PAD_LEFT = 0, 9, 14


def gamepad(p, at_start, press):
    p.b.page("Page.addScriptToEvaluateOnNewDocument", {"source": FAKE_PAD % ("true" if at_start else "false")})
    p.load()
    title = p.look()
    if not at_start:
        p.b.pump(0.5)
        p.b.eval("padPlug()")
        p.b.pump(0.5)
    p.b.eval("padButton(%d, true)" % press)
    p.b.pump(0.15)
    p.b.eval("padButton(%d, false)" % press)
    p.b.pump(2.0)
    a = p.look("gamepad_play")
    check(p.difference(title, a) > 3.0, "the pad's button did not leave the title")
    p.b.eval("padButton(%d, true)" % PAD_LEFT)  # the d-pad
    p.b.pump(1.0)
    b = p.look("gamepad_left")
    p.b.eval("padButton(%d, false)" % PAD_LEFT)
    p.b.pump(0.3)
    p.b.eval("padAxis(0, 1)")  # the left stick, all the way right
    p.b.pump(1.0)
    c = p.look("gamepad_right")
    p.b.eval("padAxis(0, 0)")
    p.b.pump(0.3)
    check(p.difference(a, b) > 1.0 and p.difference(b, c) > 1.0, "the game's frames do not move")
    p.b.tap("Escape")
    p.b.pump(1.5)
    steps = p.replay()
    left, right = held(steps, REPLAY_LEFT), held(steps, REPLAY_RIGHT)
    check(left and left[1] - left[0] >= STEPS_PER_SECOND // 2, "the d-pad did not steer the ship: %s" % (left,))
    check(right and right[1] - right[0] >= STEPS_PER_SECOND // 2, "the stick did not steer the ship: %s" % (right,))
    check(left[1] < right[0], "the ship steered left and right out of turn: %s %s" % (left, right))
    p.no_errors()


def case_gamepad(p):
    """A pad the browser announces once the game runs: its Start on the title starts a game, its
    d-pad and left stick steer the ship."""
    gamepad(p, False, PAD_START)


def case_gamepad_at_start(p):
    """A pad the browser lists before the game starts: the same, starting the game with A."""
    gamepad(p, True, PAD_A)


def main(argv):
    args = argv[1:]
    shots = None
    if "--shots" in args:
        i = args.index("--shots")
        shots = os.path.abspath(args[i + 1])
        del args[i:i + 2]
        os.makedirs(shots, exist_ok=True)
    desktop = None
    if "--desktop" in args:  # the desktop's replaycheck and its art folder
        i = args.index("--desktop")
        desktop = (os.path.abspath(args[i + 1]), os.path.abspath(args[i + 2]))
        del args[i:i + 3]
    folder, name = args
    case = globals().get("case_" + name)
    if not case:
        print("web_test: no case %r" % name, file=sys.stderr)
        return 2
    server = Server(folder)
    browser = Browser()
    page = Page(browser, server, shots and os.path.join(shots, name))
    if page.shots:
        os.makedirs(page.shots, exist_ok=True)
    page.desktop_replaycheck = desktop
    t0 = time.time()
    try:
        case(page)
    except Failure as e:
        print("FAIL %s: %s" % (name, e))
        if page.shots is None:
            pass
        return 1
    finally:
        browser.close()
        server.close()
    print("ok %s (%.1f s)" % (name, time.time() - t0))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
