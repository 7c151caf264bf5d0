# SPDX-License-Identifier: Zlib
"""The browser build's figures, each beside its reference, in one run (the machine is shared):

  transfer      bytes a browser fetches for the page, the program and the data, gzipped as a
                static host sends them (budget: 8 MB in all)
  first menu    navigation to the first frame of the title menu in headless Chromium, from a
                local server (budget: 3 s)
  world step    the kept games played headless (replaycheck: the world, the engine's update and
                the null renderer, every step), browser against the desktop's build, turn about
                (budget: 1.5 x the desktop)
  fps           early play as the game's own counter (--show-fps) reports it: Chromium's software
                WebGL against the desktop build under Xvfb and llvmpipe

  web_figures.py BUILD_WEB DESKTOP_RUN_DIR [--reps N]
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "web"))
from browser import Browser, Server  # noqa: E402

MB = 1048576.0


def menu_shown(img):
    """The title menu's heading: light cyan letters across the top sixth of the screen (the picture)."""
    px = img.region(0, 0, img.w, img.h)
    cyan = sum(1 for r, g, b in px if b > 200 and g > 170 and r < 190)
    return cyan > len(px) // 50


def canvas_clip(b):
    r = b.eval("(function(){var r=canvas.getBoundingClientRect();return [r.left,r.top,r.width,r.height];})()")
    return r


def transfer(folder):
    server = Server(folder, gzip=True)
    b = Browser()
    try:
        b.open(server.url("index.html"))
        b.wait_for("window.scStorage && scStorage.loaded && document.getElementById('loading').hidden", 60)
        b.pump(1)
    finally:
        b.close()
        server.close()
    groups = {"page": 0, "program": 0, "data": 0}
    for path, n in server.sent.items():
        name = path.split("?")[0].lstrip("/") or "index.html"
        if name.endswith(".data"):
            groups["data"] += n
        elif name.endswith((".js", ".wasm")) and name.startswith("starcorridor"):
            groups["program"] += n
        else:
            groups["page"] += n
    return groups


def first_menu(folder, reps):
    """Seconds from navigation start to the first screenshot that shows the menu (screenshots as
    fast as the protocol gives them, a few hundredths of a second apart), each load in a new
    profile, nothing cached."""
    out = []
    server = Server(folder, gzip=True)
    try:
        for _ in range(reps):
            b = Browser()
            try:
                b.open(server.url("index.html"))
                t = None
                end = time.time() + 30
                while time.time() < end:
                    try:
                        ready = b.eval("!!window.Module && document.getElementById('loading').hidden")
                    except RuntimeError:
                        ready = False
                    if ready:
                        x, y, w, h = canvas_clip(b)
                        if menu_shown(b.screenshot(None, clip=(x, y, w, h / 6), scale=0.25)):
                            t = b.eval("performance.now()") / 1000.0
                            break
                    b.pump(0.02)
                out.append(t)
            finally:
                b.close()
    finally:
        server.close()
    return out


def browser_replays(folder):
    server = Server(folder)
    b = Browser()
    try:
        b.open(server.url("replaycheck.html?time"))
        b.wait_console(r"^replaycheck exit", 300)
        lines = [t for _, t, _ in b.console]
    finally:
        b.close()
        server.close()
    return lines


def desktop_replays(run_dir):
    root = os.path.join(here, "..")
    r = subprocess.run([os.path.join(run_dir, "replaycheck"), "--time", os.path.join(root, "dist/demo.replay") + ":0",
                        os.path.join(root, "tests/replay/golden_game.replay") + ":160"],
                       cwd=run_dir, capture_output=True, text=True, timeout=600)
    return r.stdout.splitlines()


def per_step(lines, part=1):
    """Seconds a step over all the kept games: their times over their steps (part 1: the whole
    headless step; 2: the world's step and the engine's update alone)."""
    steps = sum(int(m.group(1)) for t in lines for m in [re.search(r"^replay \S+ steps (\d+)", t)] if m)
    secs = sum(float(m.group(part)) for t in lines for m in [re.search(r"^time \S+ ([0-9.]+) world ([0-9.]+)", t)] if m)
    return secs / steps if steps else None


def browser_fps(folder, span):
    server = Server(folder)
    b = Browser()
    try:
        b.open(server.url("index.html?show-fps"))
        b.wait_for("window.scStorage && scStorage.loaded && document.getElementById('loading').hidden", 60)
        b.pump(2.5)
        b.tap("Enter")
        b.pump(1)
        b.key("Space")
        seen = len(b.console)
        b.pump(span + 1)
        b.key("Space", False)
        rates = [int(m.group(1)) for _, t, _ in b.console[seen:] for m in [re.match(r"^fps (\d+)", t)] if m]
    finally:
        b.close()
        server.close()
    return rates[1:]  # the first covers the second play began in


def desktop_fps(span):
    r = subprocess.run([os.path.join(here, "play_fps.sh"), os.environ.get("SC_BENCH_BUILD", "build-bench")],
                       capture_output=True, text=True, timeout=120, env=dict(os.environ, SPAN=str(span)),
                       cwd=os.path.join(here, ".."))
    m = re.search(r"^smooth: fps each second of play: ([0-9 ]*)$", r.stdout, re.M)
    return [int(x) for x in m.group(1).split()][:span] if m else []


def main(argv):
    args = argv[1:]
    reps = 3
    if "--reps" in args:
        i = args.index("--reps")
        reps = int(args[i + 1])
        del args[i:i + 2]
    folder, run_dir = (os.path.abspath(a) for a in args)

    g = transfer(folder)
    total = sum(g.values())
    print("transfer (gzip): page %.3f MB, program %.2f MB, data %.2f MB; total %.2f MB of a budget of 8 MB (%.2f of it)"
          % (g["page"] / MB, g["program"] / MB, g["data"] / MB, total / MB, total / (8 * MB)))

    times = [t for t in first_menu(folder, reps) if t is not None]
    if times:
        print("first menu frame: %s s (median %.2f s) of a budget of 3 s (%.2f of it)"
              % (" ".join("%.2f" % t for t in times), statistics.median(times), statistics.median(times) / 3))
    else:
        print("first menu frame: the menu was not seen within 30 s")

    web, desk = [], []
    for _ in range(reps):  # turn about, so that both see the same load on the machine
        web.append(browser_replays(folder))
        desk.append(desktop_replays(run_dir))
    for part, what in ((2, "world step (the world and the engine's update)"),
                       (1, "whole headless step (with the null renderer's frame)")):
        w = min(per_step(x, part) for x in web)
        d = min(per_step(x, part) for x in desk)
        print("%s, kept games: browser %.1f us, desktop %.1f us: %.2f x the desktop (budget 1.5 x)"
              % (what, w * 1e6, d * 1e6, w / d))

    span = 6
    bf, df = browser_fps(folder, span), desktop_fps(span)
    bm = statistics.median(bf) if bf else 0
    dm = statistics.median(df) if df else 0
    print("fps in early play: browser (software WebGL) %s, desktop (llvmpipe) %s: medians %s and %s, %.2f of the desktop"
          % (bf, df, bm, dm, bm / dm if dm else float("nan")))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
