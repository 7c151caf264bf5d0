#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""The rules of scripts/check-architecture, on small trees of two engine modules or two rooms of the
game, each a case of a table: what holds passes, and each kind of crossing fails naming what
crossed. Run by CTest as "architecture_rules"."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "scripts", "check-architecture")

LOW = ("low", "`engine/src/low/`", "none")
HIGH = ("high", "`engine/src/high/`", "`engine/src/low/low.h`")


def run(rows, files, notes=""):
    """Runs the check on a tree whose include table has `rows` (module, folder cell, allowed cell),
    in that order, whose document says `notes` besides, and which holds `files` (path: text).
    Returns (exit status, output)."""
    with tempfile.TemporaryDirectory() as root:
        table = ["<!-- include-rules -->", "| Folder | May include of ours | Libraries |", "|---|---|---|"]
        table += [f"| {folder} | {allowed} | none |" for _, folder, allowed in rows]
        table.append("<!-- /include-rules -->")
        files = dict(files)
        files["docs/ARCHITECTURE.md"] = "# A tree\n\n" + "\n".join(table) + "\n" + notes
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as fh:
                fh.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


HEADERS = {"engine/src/low/low.h": "#pragma once\n", "engine/src/high/high.h": "#pragma once\n"}

# The game's side: a room that reaches the engine (the door) and a room above it.
DOOR = ("door", "`src/door/`", "`engine/include/engine3d.h`")
ROOM = ("room", "`src/room/`", "`src/door/`")
GAME = {"engine/include/engine3d.h": "#pragma once\nvoid engKeyDown(int);\n",
        "src/door/door.h": "#pragma once\n#include \"engine3d.h\"\ninline int keydown(int c) { engKeyDown(c); return 0; }\n",
        "src/room/room.cpp": '#include "door/door.h"\n// engKeyDown would do too\nconst char* s = "engKeyDown";\n'}
MARKED = "<!-- engine-door: src/door/ -->\n"


class Rules(unittest.TestCase):
    def test_each_case(self):
        cases = [
            # what, rows in table order, files besides the two headers, fault expected (None: holds)
            ("the modules from the ground up, an arrow down", [LOW, HIGH],
             {"engine/src/high/high.cpp": '#include "low/low.h"\n'}, None),
            ("the same rows listed top down", [HIGH, LOW], {}, "runs back up"),
            ("two rows allowing each other: a circle", [("low", "`engine/src/low/`", "`engine/src/high/high.h`"), HIGH],
             {}, "runs back up"),
            ("an include its row does not allow", [LOW, HIGH],
             {"engine/src/low/low.cpp": '#include "high/high.h"\n'}, "may not include engine/src/high/high.h"),
            ("a module without a row", [LOW], {}, "engine/src/high/ has no row"),
        ]
        for what, rows, files, fault in cases:
            with self.subTest(what):
                status, out = run(rows, {**HEADERS, **files})
                if fault is None:
                    self.assertEqual(status, 0, out)
                else:
                    self.assertEqual(status, 1, out)
                    self.assertIn(fault, out)

    def test_the_game_and_its_door(self):
        rows = [LOW, HIGH, DOOR, ROOM]
        cases = [
            # what, rows, files besides the game's, the document's notes, fault expected
            ("a room above the door, naming the engine only in a comment and a string", rows, {}, MARKED, None),
            ("the rooms listed top down", [LOW, HIGH, ROOM, DOOR], {}, MARKED, "runs back up"),
            ("a room that calls the engine", rows,
             {"src/room/call.cpp": '#include "door/door.h"\nint f() { engKeyDown(1); return 0; }\n'}, MARKED,
             "src/room/call.cpp:2: names engKeyDown"),
            ("a room that hands the engine's call on by name", rows,
             {"src/room/pass.cpp": '#include "door/door.h"\nvoid (*f)(int) = engKeyDown;\n'}, MARKED,
             "names engKeyDown"),
            ("a room that includes the engine itself", rows,
             {"src/room/inc.cpp": '#include "engine3d.h"\n'}, MARKED, "may not include engine/include/engine3d.h"),
            ("no door named", rows, {}, "", "names no door"),
        ]
        for what, table, files, notes, fault in cases:
            with self.subTest(what):
                status, out = run(table, {**HEADERS, **GAME, **files}, notes)
                if fault is None:
                    self.assertEqual(status, 0, out)
                else:
                    self.assertEqual(status, 1, out)
                    self.assertIn(fault, out)


if __name__ == "__main__":
    unittest.main()
