#!/usr/bin/env python3
"""The hash table takes its memory when its size is set, and gives it back when it shrinks.

UCI's `setoption name Hash` and xboard's `memory`, answered (readyok, pong), leave the table's
pages resident: no search pays for taking them. A table shrunk to 1 MB after a search has
used the default one leaves a few MB resident. Usage: hash_memory.py PROGRAM
"""
import os
import select
import subprocess
import sys
import time

from idle_memory import resident_kb

SET_MB = 200  # the size set; the table then holds 192 MB
TAKEN_KB = 150 * 1024  # far above the program and the default table, below the table set
SMALL_KB = 16 * 1024  # far below the default table (48 MB), far above the program itself

SESSIONS = (
    # (protocol, the lines that set the size, its answer)
    ("uci", "uci\nsetoption name Hash value %d\nisready\n" % SET_MB, "readyok"),
    ("xboard", "xboard\nprotover 2\nmemory %d\nping 1\n" % SET_MB, "pong 1"),
)


class Engine:
    def __init__(self, program):
        self.p = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.seen = b""

    def send(self, text, answer, seconds=60):
        """Sends the lines and reads until a line begins with answer; False on timeout or end."""
        self.p.stdin.write(text.encode())
        self.p.stdin.flush()
        deadline = time.monotonic() + seconds
        while not any(line.startswith(answer.encode()) for line in self.seen.split(b"\n")):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.p.stdout], [], [], left)[0]:
                return False
            chunk = os.read(self.p.stdout.fileno(), 65536)
            if not chunk:
                return False
            self.seen += chunk
        self.seen = b""
        return True

    def resident(self):
        return resident_kb(self.p.pid)

    def close(self):
        self.p.communicate(b"quit\n", timeout=30)


def main():
    program = sys.argv[1]
    failures = []
    for protocol, lines, answer in SESSIONS:
        e = Engine(program)
        if not e.send(lines, answer):
            failures.append("%s: no %s after the size was set" % (protocol, answer))
            e.p.kill()
            continue
        rss = e.resident()
        print("%s: %d kB resident once %d MB are set" % (protocol, rss, SET_MB))
        if rss < TAKEN_KB:
            failures.append("%s: %d kB after %d MB were set, under %d kB" % (protocol, rss, SET_MB, TAKEN_KB))
        e.close()

    # The default table used by a search, then the size set to 1 MB.
    e = Engine(program)
    steps = [("uci\n", "uciok"), ("go depth 10\n", "bestmove"),
             ("setoption name Hash value 1\nisready\n", "readyok")]
    for text, answer in steps:
        if not e.send(text, answer):
            failures.append("uci: no %s" % answer)
            break
    else:
        rss = e.resident()
        print("uci: %d kB resident after a search and Hash 1" % rss)
        if rss > SMALL_KB:
            failures.append("uci: %d kB after Hash 1, over %d kB" % (rss, SMALL_KB))
    e.close()
    if failures:
        sys.exit("hash memory: " + "; ".join(failures))


if __name__ == "__main__":
    main()
