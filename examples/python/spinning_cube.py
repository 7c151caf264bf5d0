#!/usr/bin/python3
# SPDX-License-Identifier: Zlib
"""engine3d from Python, through ctypes on the shared library, as any foreign-function interface
would use it: a lit cube turning under a caption, and a failed load said through the engine's
error handler and engLastError.

Usage: spinning_cube.py [--frames N] [--lib PATH]   (PATH: libengine3d.so.1 by default, found as
the system finds libraries; ENGINE3D_BACKEND=headless runs it without a window)
"""
import argparse
import ctypes
import ctypes.util
import sys

# The constants of engine3d.h used here.
ENG_WINDOW_RESIZABLE = 1
ENG_KEY_ESCAPE = 1
ENG_LIGHT_DIRECTIONAL = 1


def load(path):
    lib = ctypes.CDLL(path or ctypes.util.find_library("engine3d") or "libengine3d.so.1")
    u32, i, f, s = ctypes.c_uint32, ctypes.c_int, ctypes.c_float, ctypes.c_char_p
    signatures = {
        "engBegin": (None, []), "engEnd": (None, []), "engAppTitle": (None, [s]),
        "engGraphics3D": (i, [i, i, i, i]), "engLastError": (s, []),
        "engCreateCamera": (u32, [u32]), "engCreateLight": (u32, [i, u32]), "engCreateCube": (u32, [u32]),
        "engPositionEntity": (None, [u32, f, f, f, i]), "engRotateEntity": (None, [u32, f, f, f, i]),
        "engTurnEntity": (None, [u32, f, f, f, i]), "engEntityYaw": (f, [u32, i]),
        "engCameraClsColor": (None, [u32, f, f, f]), "engAmbientLight": (None, [f, f, f]),
        "engLoadMesh": (u32, [s, u32]), "engCreateTimer": (u32, [i]), "engWaitTimer": (i, [u32]),
        "engKeyHit": (i, [i]), "engWindowClosed": (i, []), "engUpdateWorld": (None, [f]),
        "engRenderWorld": (None, [f]), "engColor": (None, [i, i, i]), "engText": (None, [i, i, s, i, i]),
        "engFlip": (None, [i]),
    }
    for name, (res, args) in signatures.items():
        fn = getattr(lib, name)
        fn.restype, fn.argtypes = res, args
    return lib


ERROR_FN = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_void_p)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--frames", type=int, default=-1)
    ap.add_argument("--lib")
    args = ap.parse_args()
    eng = load(args.lib)

    heard = []
    on_error = ERROR_FN(lambda message, user: heard.append(message.decode()))  # kept alive while set
    eng.engOnError.argtypes = [ERROR_FN, ctypes.c_void_p]
    eng.engOnError(on_error, None)

    eng.engAppTitle(b"engine3d from Python")
    eng.engBegin()
    if not eng.engGraphics3D(640, 480, 32, ENG_WINDOW_RESIZABLE):
        print("spinning_cube:", eng.engLastError().decode(), file=sys.stderr)
        return 1
    camera = eng.engCreateCamera(0)
    eng.engPositionEntity(camera, 0, 0, -5, 0)
    eng.engCameraClsColor(camera, 20, 24, 40)
    eng.engAmbientLight(60, 60, 70)
    light = eng.engCreateLight(ENG_LIGHT_DIRECTIONAL, 0)
    eng.engRotateEntity(light, 40, 30, 0, 0)
    cube = eng.engCreateCube(0)
    missing = eng.engLoadMesh(b"no-such-model.x", 0)  # fails: 0, and the engine says why

    timer = eng.engCreateTimer(60)
    frame = 0
    while args.frames < 0 or frame < args.frames:
        eng.engWaitTimer(timer)
        if eng.engKeyHit(ENG_KEY_ESCAPE) or eng.engWindowClosed():
            break
        eng.engTurnEntity(cube, 0.5, 1, 0, 0)
        eng.engUpdateWorld(1)
        eng.engRenderWorld(1)
        eng.engColor(230, 230, 240)
        eng.engText(320, 30, b"engine3d from Python", 1, 1)
        eng.engFlip(1)
        frame += 1
    print(f"spinning_cube: {frame} frames; the missing model gave {missing}, and the engine said: "
          f"{heard[0] if heard else '(nothing)'}")
    eng.engEnd()
    eng.engOnError(ERROR_FN(), None)
    return 0


if __name__ == "__main__":
    sys.exit(main())
