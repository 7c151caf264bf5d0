# SPDX-License-Identifier: Zlib
"""Headless Chromium driven through the DevTools protocol (Debian's chromium and python3-websocket),
and a static server for a folder on 127.0.0.1: what the browser tests, the page's benchmarks and the
screenshots share. Nothing here knows the game.
"""
import base64
import functools
import http.server
import json
import os
import re
import shutil
import socketserver
import struct
import subprocess
import tempfile
import threading
import time
import zlib

import websocket


class Server:
    """Serves `folder` on 127.0.0.1 at a free port, as a plain static host would (no special
    headers); counts the bytes it sends, and what it sends gzipped when the browser asks for it."""

    def __init__(self, folder, gzip=False):
        self.folder = folder
        self.sent = {}
        outer = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *a, **k):
                super().__init__(*a, directory=folder, **k)

            def log_message(self, *a):
                pass

            def end_headers(self):
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

            def do_GET(self):
                path = self.translate_path(self.path)
                if gzip and os.path.isfile(path) and "gzip" in self.headers.get("Accept-Encoding", ""):
                    with open(path, "rb") as f:
                        raw = f.read()
                    co = zlib.compressobj(9, zlib.DEFLATED, 31)  # 31: the gzip format
                    body = co.compress(raw) + co.flush()
                    self.send_response(200)
                    self.send_header("Content-Type", self.guess_type(path))
                    self.send_header("Content-Encoding", "gzip")
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                    outer.sent[self.path] = outer.sent.get(self.path, 0) + len(body)
                    return
                super().do_GET()
                if os.path.isfile(path):
                    outer.sent[self.path] = outer.sent.get(self.path, 0) + os.path.getsize(path)

        class Threaded(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True
            allow_reuse_address = True

        self.httpd = Threaded(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path=""):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def chromium_path():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        p = shutil.which(name)
        if p:
            return p
    return None


class Browser:
    """One headless Chromium with one page; its console and exceptions collected as they come."""

    def __init__(self, width=1024, height=800, profile=None):
        # Scratch files go where the tests' do (TEST_TMPDIR: the test presets point it into the build).
        self.profile = profile or tempfile.mkdtemp(prefix="sc-chromium-", dir=os.environ.get("TEST_TMPDIR") or None)
        self.own_profile = profile is None
        args = [chromium_path(), "--headless=new", "--remote-debugging-port=0", "--use-angle=swiftshader",
                "--enable-unsafe-swiftshader", "--no-first-run", "--no-default-browser-check",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--autoplay-policy=user-gesture-required", "--user-data-dir=" + self.profile,
                "--window-size=%d,%d" % (width, height), "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        ws_url = None
        deadline = time.time() + 30
        while time.time() < deadline and not ws_url:
            line = self.proc.stderr.readline()
            if not line and self.proc.poll() is not None:
                break
            m = re.search(r"DevTools listening on (ws://\S+)", line)
            if m:
                ws_url = m.group(1)
        if not ws_url:
            self.close()
            raise RuntimeError("chromium did not start its DevTools endpoint")
        # Chromium's own stderr is drained so that it never blocks on a full pipe.
        threading.Thread(target=lambda: [None for _ in self.proc.stderr], daemon=True).start()
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self.n = 0
        self.console = []     # (level, text, time)
        self.exceptions = []  # text
        self.events = []
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Runtime", "Page", "Log"):
            self.call(domain + ".enable", session=self.session)

    # ---- the protocol ----
    def _take(self, msg):
        method = msg.get("method")
        p = msg.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", []))
            self.console.append((p.get("type"), text, time.time()))
        elif method == "Runtime.exceptionThrown":
            d = p.get("exceptionDetails", {})
            self.exceptions.append((d.get("exception", {}) or {}).get("description") or d.get("text"))
        elif method == "Log.entryAdded":
            e = p.get("entry", {})
            self.console.append(("log-" + e.get("level", ""), e.get("text", ""), time.time()))
        elif method:
            self.events.append(msg)

    def call(self, method, params=None, session=None, timeout=60):
        self.n += 1
        mid = self.n
        msg = {"id": mid, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        self.ws.send(json.dumps(msg))
        deadline = time.time() + timeout
        while True:
            self.ws.settimeout(max(0.1, deadline - time.time()))
            try:
                r = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                raise TimeoutError(method)
            if r.get("id") == mid:
                if "error" in r:
                    raise RuntimeError("%s: %s" % (method, r["error"]))
                return r.get("result", {})
            self._take(r)

    def page(self, method, params=None, timeout=60):
        return self.call(method, params, session=self.session, timeout=timeout)

    def pump(self, seconds):
        """Takes in what the page says for `seconds`."""
        end = time.time() + seconds
        while True:
            left = end - time.time()
            if left <= 0:
                return
            self.ws.settimeout(left)
            try:
                self._take(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                return

    # ---- what a test does ----
    def open(self, url):
        self.page("Page.navigate", {"url": url})

    def eval(self, expression, timeout=60):
        r = self.page("Runtime.evaluate", {"expression": expression, "returnByValue": True, "awaitPromise": True},
                      timeout=timeout)
        if "exceptionDetails" in r:
            raise RuntimeError("evaluate: %s" % r["exceptionDetails"].get("text"))
        return r.get("result", {}).get("value")

    def wait_for(self, expression, seconds, step=0.1):
        """Until `expression` is true in the page; its last value."""
        end = time.time() + seconds
        v = None
        while time.time() < end:
            try:
                v = self.eval(expression)
            except RuntimeError:  # the page is not there yet
                v = None
            if v:
                return v
            self.pump(step)
        return v

    def wait_console(self, pattern, seconds):
        """The first console line matching `pattern` (a regular expression) within `seconds`."""
        rx = re.compile(pattern)
        end = time.time() + seconds
        seen = 0
        while True:
            for level, text, _ in self.console[seen:]:
                if rx.search(text):
                    return text
            seen = len(self.console)
            left = end - time.time()
            if left <= 0:
                return None
            self.pump(min(0.2, left))

    _KEYS = {
        "Enter": ("Enter", "Enter", 13, "\r"), "Escape": ("Escape", "Escape", 27, ""),
        "Space": (" ", "Space", 32, " "), "ArrowUp": ("ArrowUp", "ArrowUp", 38, ""),
        "ArrowDown": ("ArrowDown", "ArrowDown", 40, ""), "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37, ""),
        "ArrowRight": ("ArrowRight", "ArrowRight", 39, ""), "Backspace": ("Backspace", "Backspace", 8, ""),
        "F5": ("F5", "F5", 116, ""),
    }

    def key(self, name, down=True, modifiers=0):
        if name in self._KEYS:
            key, code, vk, text = self._KEYS[name]
        else:  # a letter or digit
            key, vk, text = name, ord(name.upper()), name
            code = ("Key" + name.upper()) if name.isalpha() else ("Digit" + name)
        p = {"type": "keyDown" if down else "keyUp", "key": key, "code": code, "windowsVirtualKeyCode": vk,
             "nativeVirtualKeyCode": vk, "modifiers": modifiers}
        if down and text and not modifiers:
            p["text"] = text
        self.page("Input.dispatchKeyEvent", p)

    def tap(self, name, hold=0.08, modifiers=0):
        self.key(name, True, modifiers)
        self.pump(hold)
        self.key(name, False, modifiers)

    def type_text(self, text, gap=0.06):
        for ch in text:
            self.tap("Space" if ch == " " else ch)
            self.pump(gap)

    def click(self, x, y):
        for t in ("mousePressed", "mouseReleased"):
            self.page("Input.dispatchMouseEvent", {"type": t, "x": x, "y": y, "button": "left", "clickCount": 1})

    def move(self, x, y):
        self.page("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})

    def screenshot(self, path=None, clip=None, scale=1.0):
        """The page as a PNG (kept at `path` if given), decoded; `clip` (x, y, w, h) a part of it,
        `scale` smaller for a quick look at a large part."""
        params = {"format": "png"}
        if clip or scale != 1.0:
            x, y, w, h = clip or (0, 0, self.eval("innerWidth"), self.eval("innerHeight"))
            params["clip"] = {"x": x, "y": y, "width": w, "height": h, "scale": scale}
        data = base64.b64decode(self.page("Page.captureScreenshot", params)["data"])
        if path:
            with open(path, "wb") as f:
                f.write(data)
        return decode_png(data)

    def errors(self):
        """Console errors and uncaught exceptions so far."""
        out = [t for level, t, _ in self.console if level in ("error", "assert", "log-error")]
        return out + ["exception: %s" % e for e in self.exceptions]

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.own_profile:
            # Chromium's helper processes may still write a file or two as they go.
            for _ in range(10):
                shutil.rmtree(self.profile, ignore_errors=True)
                if not os.path.exists(self.profile):
                    break
                time.sleep(0.2)


class Image:
    def __init__(self, w, h, rgb):
        self.w, self.h, self.rgb = w, h, rgb

    def pixel(self, x, y):
        i = (y * self.w + x) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def region(self, x0, y0, x1, y1):
        """The pixels of a rectangle, as (r, g, b) tuples."""
        return [self.pixel(x, y) for y in range(max(0, y0), min(self.h, y1)) for x in range(max(0, x0), min(self.w, x1))]


def decode_png(data):
    """An 8-bit RGB or RGBA PNG, as Chromium writes its screenshots, into RGB rows."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, w, h, colour = 8, b"", 0, 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "PNG of depth %d, colour type %d" % (depth, colour)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    out = bytearray(w * h * 3)
    prev = bytearray(stride)
    p = 0
    for y in range(h):
        f = raw[p]
        line = bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        if f == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif f == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        if bpp == 3:
            out[y * w * 3:(y + 1) * w * 3] = line
        else:
            row = out[y * w * 3:(y + 1) * w * 3]
            row[0::3], row[1::3], row[2::3] = line[0::4], line[1::4], line[2::4]
            out[y * w * 3:(y + 1) * w * 3] = row
        prev = line
    return Image(w, h, out)
