"""Shared helpers of the perft scripts: position lists, mirroring, and running the two programs.

quandrel-tools prints one "move: count" line per root move and "Nodes searched: N";
Stockfish answers `go perft N` the same way. Both count the leaf moves without making them.
"""
import os
import shutil
import subprocess
import threading
import time


def read_positions(path, default_depth):
    """Lines "FEN" or "FEN ; depth"; '#' starts a comment, blank lines are skipped."""
    out = []
    with open(path) as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            depth = default_depth
            if ";" in line:
                line, d = line.split(";", 1)
                line = line.strip()
                depth = int(d)
            out.append((line, depth))
    return out


def mirrored(fen):
    """The same position with colours exchanged and the board turned upside down."""
    fields = fen.split()
    fields += ["w", "-", "-", "0", "1"][len(fields) - 1:]
    place, side, castle, ep = fields[:4]
    ranks = [r.swapcase() for r in place.split("/")]
    castle = "".join(ch.swapcase() for ch in castle) if castle != "-" else "-"
    if ep != "-":
        ep = ep[0] + str(9 - int(ep[1]))
    return " ".join(["/".join(reversed(ranks)), "b" if side == "w" else "w", castle, ep] + fields[4:6])


def parse_divide(lines):
    """Per-move counts and the total from perft output lines."""
    moves, total = {}, None
    for line in lines:
        line = line.strip()
        if line.startswith("Nodes searched:"):
            total = int(line.split(":")[1])
        elif ": " in line:
            m, n = line.split(": ", 1)
            if n.isdigit() and 4 <= len(m) <= 5:
                moves[m] = int(n)
    return moves, total


def find_stockfish(explicit=None):
    for p in [explicit, shutil.which("stockfish"), "/usr/games/stockfish"]:
        if p and os.path.isfile(p) and os.access(p, os.X_OK):
            return p
    return None


def ours(tools, fen, depth):
    """Runs quandrel-tools perft; returns (moves, total, seconds)."""
    t0 = time.perf_counter()
    r = subprocess.run([tools, "perft", str(depth)] + fen.split(), capture_output=True, text=True)
    dt = time.perf_counter() - t0
    if r.returncode != 0:
        raise RuntimeError("quandrel-tools failed on %s: %s" % (fen, r.stderr.strip()))
    moves, total = parse_divide(r.stdout.splitlines())
    return moves, total, dt


class Stockfish:
    """One Stockfish process answering perft requests."""

    def __init__(self, path):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.lock = threading.Lock()
        self.send("uci")
        self.read_until("uciok")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def read_until(self, prefix):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended unexpectedly")
            lines.append(line.rstrip("\n"))
            if line.startswith(prefix):
                return lines

    def perft(self, fen, depth):
        """Returns (moves, total, seconds); the time runs from the request to the total."""
        with self.lock:
            self.send("position fen " + fen)
            self.send("isready")
            self.read_until("readyok")
            t0 = time.perf_counter()
            self.send("go perft %d" % depth)
            out = self.read_until("Nodes searched")
            dt = time.perf_counter() - t0
        moves, total = parse_divide(out)
        return moves, total, dt

    def close(self):
        try:
            self.send("quit")
            self.p.wait(timeout=10)
        except Exception:
            self.p.kill()
