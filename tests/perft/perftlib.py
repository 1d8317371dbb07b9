"""Shared helpers of the perft scripts: position lists, mirroring, and running the two programs.

quandrel-tools prints one "move: count" line per root move and "Nodes searched: N";
Stockfish answers `go perft N` the same way. Both count the leaf moves without making them.
"""
import os
import random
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


def ours(tools, fen, depth, chess960=False):
    """Runs quandrel-tools perft (of a Chess960 game when chess960); returns (moves, total, seconds)."""
    t0 = time.perf_counter()
    cmd = [tools, "perft"] + (["--chess960"] if chess960 else []) + [str(depth)] + fen.split()
    r = subprocess.run(cmd, capture_output=True, text=True)
    dt = time.perf_counter() - t0
    if r.returncode != 0:
        raise RuntimeError("quandrel-tools failed on %s: %s" % (fen, r.stderr.strip()))
    moves, total = parse_divide(r.stdout.splitlines())
    return moves, total, dt


def chess960_start(rng):
    """A random Chess960 start position (bishops on squares of both colours, the king between
    the rooks) as an X-FEN with KQkq, or with the rooks' files (Shredder-FEN) when shredder."""
    back = [None] * 8
    back[rng.randrange(0, 8, 2)] = "b"
    back[rng.randrange(1, 8, 2)] = "b"
    for piece in "qnn":
        back[rng.choice([i for i in range(8) if back[i] is None])] = piece
    rest = [i for i in range(8) if back[i] is None]
    back[rest[0]], back[rest[1]], back[rest[2]] = "r", "k", "r"
    return "".join(back), rest[0], rest[2]


def chess960_fen(rng, shredder=False):
    back, queen_rook, king_rook = chess960_start(rng)
    if shredder:
        files = "abcdefgh"
        castle = (files[king_rook] + files[queen_rook]).upper() + files[king_rook] + files[queen_rook]
    else:
        castle = "KQkq"
    return "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w %s - 0 1" % (back, back.upper(), castle)


class Stockfish:
    """One Stockfish process answering perft requests (playing Chess960 when chess960)."""

    def __init__(self, path, chess960=False):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.lock = threading.Lock()
        self.send("uci")
        self.read_until("uciok")
        if chess960:
            self.send("setoption name UCI_Chess960 value true")

    def walk(self, fen, plies, rng):
        """The FEN (Stockfish's, Shredder-FEN castling in Chess960) after up to plies random legal
        moves from fen; the walk stops early at a position without legal moves."""
        moves = []
        with self.lock:
            for _ in range(plies):
                self.send("position fen %s moves %s" % (fen, " ".join(moves)))
                self.send("go perft 1")
                legal = sorted(parse_divide(self.read_until("Nodes searched"))[0])
                if not legal:
                    break
                moves.append(rng.choice(legal))
            self.send("position fen %s moves %s" % (fen, " ".join(moves)))
            self.send("d")
            for line in self.read_until("Checkers"):
                if line.startswith("Fen: "):
                    return line[5:].strip()
        raise RuntimeError("stockfish wrote no FEN")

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
