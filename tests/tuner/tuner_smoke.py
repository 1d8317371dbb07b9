#!/usr/bin/env python3
"""The tuning tools end to end: quandrel-tools selfplay writes quiet positions of a few short
games with their results, and quandrel-tools tune fits the strong weights to them, lowers the
error and writes a table that tune reads back (its error there, with the constant fitted
afresh, no worse than the one tune reported)."""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import programs  # noqa: E402

LINE = re.compile(r"^(\S+ [wb] \S+ \S+ \d+ \d+) \| (1|0\.5|0)$")


def run(tools, *args):
    proc = programs.run(tools, args, capture_output=True, text=True, timeout=240)
    if proc.returncode != 0:
        sys.exit(f"{' '.join(args)}: exit {proc.returncode}\n{proc.stdout}{proc.stderr}")
    return proc.stdout


def error(text, which):
    m = re.search(rf"^Error {which}: ([0-9.]+)\r?$", text, re.M)
    if not m:
        sys.exit(f"no 'Error {which}' line in:\n{text}")
    return float(m.group(1))


def main():
    tools = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "positions.txt")
        table = os.path.join(tmp, "weights.h")
        out = run(tools, "selfplay", "--games", "4", "--nodes", "800", "--threads", "2", "--out", data)
        lines = open(data).read().splitlines()
        if not lines or f"Positions: {len(lines)}" not in out:
            sys.exit(f"selfplay wrote {len(lines)} lines, said:\n{out}")
        bad = [l for l in lines if not LINE.match(l)]
        if bad:
            sys.exit(f"lines that are no 'FEN | result': {bad[:3]}")
        first = run(tools, "tune", data, "--iterations", "30", "--threads", "2", "--out", table)
        if error(first, "after") >= error(first, "before"):
            sys.exit(f"the error did not fall:\n{first}")
        again = run(tools, "tune", data, "--weights", table, "--iterations", "0", "--threads", "2",
                    "--out", os.path.join(tmp, "again.h"))
        if error(again, "before") > error(first, "after") + 1e-6:
            sys.exit(f"the table read back errs more than tune said:\n{first}\n{again}")
        if open(os.path.join(tmp, "again.h")).read() != open(table).read():
            sys.exit("the table read back and written again differs")
    print("tuner smoke test passed")


if __name__ == "__main__":
    main()
