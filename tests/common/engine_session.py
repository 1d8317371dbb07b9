"""A running Quandrel program spoken to line by line, for the black-box harnesses."""

import os
import select
import subprocess
import time

import programs

WAIT = 120  # seconds; a guard against a hung engine, not a speed check


class EngineSession:
    def __init__(self, program, workdir, wineprefix, args=()):
        self.proc = programs.popen(program, list(args), wineprefix=wineprefix, cwd=workdir, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.buf = b""
        self.transcript = []

    def send(self, line):
        self.transcript.append("> " + line)
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    def readline(self):
        deadline = time.monotonic() + WAIT
        while b"\n" not in self.buf:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no answer from the engine")
            r, _, _ = select.select([self.proc.stdout], [], [], left)
            if r:
                data = os.read(self.proc.stdout.fileno(), 65536)
                if not data:
                    raise AssertionError("the engine ended")
                self.buf += data
        line, self.buf = self.buf.split(b"\n", 1)
        text = line.decode(errors="replace").rstrip("\r")
        self.transcript.append("< " + text)
        return text

    def until(self, end):
        """Lines up to and including the first that starts with END (a text) or matches it (a
        compiled pattern)."""
        lines = []
        while True:
            lines.append(self.readline())
            if end.match(lines[-1]) if hasattr(end, "match") else lines[-1].startswith(end):
                return lines

    def close(self):
        """Sends quit and waits for the end; the program's standard error."""
        try:
            self.send("quit")
            self.proc.wait(timeout=30)
        except Exception:
            self.proc.kill()
            self.proc.wait()
        return self.proc.stderr.read().decode(errors="replace")

