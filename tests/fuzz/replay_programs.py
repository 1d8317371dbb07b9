#!/usr/bin/env python3
"""Replays the protocol stream corpus through built engine programs as their standard input.

Usage: replay_programs.py [--wineprefix DIR] [--jobs N] [--inputs DIR]... PROGRAM...

Every input of tests/fuzz/corpus/{xboard,uci} and tests/fuzz/corpus/regressions/{xboard,uci}
is written to the program's standard input at once (then the input is closed) in a fresh
working directory; the program must end with exit status 0 within the time-out. A program
ending in ".exe" runs under wine with the given prefix. In an xboard input the clock is set
short ("time 10" first and in place of every later "time" command), so that analysis and
thinking end within moments. A UCI input (from a folder named uci) begins with the "uci" line that
makes the program speak UCI; every "go" line gets a depth of at most 3 at its end.
"""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import programs  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
SHORT_CLOCK = b"time 10\n"
UCI_DEPTH = 3
TIMEOUT_S = 120 * float(os.environ.get("QUANDREL_TIMEOUT_SCALE", "1"))


def inputs(dirs):
    out = []
    for d in dirs or [os.path.join(CORPUS, sub, h) for h in ("xboard", "uci") for sub in ("", "regressions")]:
        if os.path.isdir(d):
            out += [os.path.join(d, n) for n in sorted(os.listdir(d))]
    return out


def stream(path):
    with open(path, "rb") as f:
        data = f.read()
    if os.path.basename(os.path.dirname(os.path.abspath(path))) == "uci":
        # Every search ends within moments: a line sent during a search waits for its end (and
        # with it the end of the input behind it), so a deep search would run to its depth.
        return re.sub(rb"(?m)^(go\b[^\n]*)", rb"\1 depth %d" % UCI_DEPTH, data)
    return SHORT_CLOCK + re.sub(rb"(?m)^time[^\n]*", SHORT_CLOCK.rstrip(b"\n"), data)


def run_one(program, wineprefix, path):
    with tempfile.TemporaryDirectory(prefix="quandrel-replay-") as work:
        try:
            r = programs.run(program, (), wineprefix, input=stream(path), cwd=work, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, timeout=TIMEOUT_S)
        except subprocess.TimeoutExpired:
            return "no end within %d s" % TIMEOUT_S
    if r.returncode != 0:
        tail = r.stderr.decode(errors="replace").strip().splitlines()[-3:]
        if programs.is_windows(program):
            # A program that the wine server ended says nothing itself: the server's log may.
            tail += ["wine server log: %s" % line for line in programs.server_log_tail(wineprefix)]
        return "exit status %d %s" % (r.returncode, " | ".join(tail))
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wineprefix", default=programs.default_wineprefix())
    ap.add_argument("--jobs", type=int, default=2, help="programs run at the same time")
    ap.add_argument("--inputs", action="append", help="a folder of inputs instead of the corpus (repeatable)")
    ap.add_argument("programs", nargs="+")
    a = ap.parse_args()
    a.programs = [os.path.abspath(p) for p in a.programs]
    a.wineprefix = os.path.abspath(a.wineprefix)
    files = inputs(a.inputs)
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        for program in a.programs:
            results = pool.map(lambda p: (p, run_one(program, a.wineprefix, p)), files)
            bad = [(p, why) for p, why in results if why]
            for p, why in bad:
                print("%s < %s: %s" % (os.path.basename(program), os.path.relpath(p, CORPUS), why))
            print("%s: %d of %d inputs ended cleanly" % (os.path.basename(program), len(files) - len(bad), len(files)))
            failures += len(bad)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
