#!/usr/bin/env python3
"""An engine that has answered its front end and waits holds a few MB, not its hash tables.

The default tables (48 MB, twice: once per copy of the engine in the program) are static
storage and zero at start-up; any code that writes them before a search shows here as tens of
MB of resident memory. Usage: idle_memory.py PROGRAM [LIMIT_KB]
"""
import os
import select
import subprocess
import sys
import time

LIMIT_KB = 16 * 1024  # far below one table, far above the program itself


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS for %d" % pid)


def read_until(p, answer, seconds=30):
    """Reads the program's output until a line holds answer; False on timeout or its end."""
    seen = b""
    deadline = time.monotonic() + seconds
    while answer.encode() not in seen:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([p.stdout], [], [], left)[0]:
            return False
        chunk = os.read(p.stdout.fileno(), 4096)
        if not chunk:
            return False
        seen += chunk
    return True


def main():
    program = sys.argv[1]
    limit = int(sys.argv[2]) if len(sys.argv) > 2 else LIMIT_KB
    failures = []
    for first, answer in (("xboard\nprotover 2\n", "done=1"), ("uci\n", "uciok")):
        protocol = first.split()[0]
        p = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        p.stdin.write(first.encode())
        p.stdin.flush()
        if not read_until(p, answer):
            p.kill()
            failures.append("%s: no %s" % (protocol, answer))
            continue
        time.sleep(0.2)  # idle, as between a front end's commands
        rss = resident_kb(p.pid)
        p.communicate(b"quit\n", timeout=30)
        print("%s (%s): %d kB resident while idle" % (program, protocol, rss))
        if rss > limit:
            failures.append("%s: %d kB over %d kB" % (protocol, rss, limit))
    if failures:
        sys.exit("idle memory too high: " + "; ".join(failures))


if __name__ == "__main__":
    main()
