#!/usr/bin/env python3
"""The rules of scripts/check-architecture, on small trees of two engine modules, each a case of a
table: what holds passes, and each kind of crossing fails naming what crossed. Run by CTest as
"architecture_rules"."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "scripts", "check-architecture")

LOW = ("low", "`engine/src/low/`", "none")
HIGH = ("high", "`engine/src/high/`", "`engine/src/low/low.h`")


def run(rows, files):
    """Runs the check on a tree whose include table has `rows` (module, folder cell, allowed cell),
    in that order, and which holds `files` (path: text). Returns (exit status, output)."""
    with tempfile.TemporaryDirectory() as root:
        table = ["<!-- include-rules -->", "| Folder | May include of ours | Libraries |", "|---|---|---|"]
        table += [f"| {folder} | {allowed} | none |" for _, folder, allowed in rows]
        table.append("<!-- /include-rules -->")
        files = dict(files)
        files["docs/ARCHITECTURE.md"] = "# A tree\n\n" + "\n".join(table) + "\n"
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as fh:
                fh.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


HEADERS = {"engine/src/low/low.h": "#pragma once\n", "engine/src/high/high.h": "#pragma once\n"}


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


if __name__ == "__main__":
    unittest.main()
