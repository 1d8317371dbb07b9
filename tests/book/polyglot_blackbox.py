#!/usr/bin/env python3
"""Black-box tests of Polyglot opening books: a book made by Debian's `polyglot make-book`
from a small PGN written here, read by the engine through its options.

  polyglot_blackbox.py --engine build/bin/quandrel [--wineprefix DIR] [--polyglot PATH]

The positions' keys are computed here with the constants read from the polyglot program, so
that every book move the engine plays is checked against the entries of its position.
"""

import argparse
import math
import os
import random
import re
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import programs  # noqa: E402
from engine_session import EngineSession  # noqa: E402

FIRST_KEY = 0x9D39247E33776D41

PGN = """[Result "1-0"]

1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O Nf6 1-0

[Result "1-0"]

1. e4 d5 2. e5 f5 3. exf6 Nxf6 1-0

[Result "1-0"]

1. e4 c5 2. Nf3 d6 1-0

[Result "1/2-1/2"]

1. d4 d5 2. c4 e6 1/2-1/2

[Result "0-1"]

1. c4 e5 2. Nc3 Nf6 0-1
"""

# Lines from the start position (coordinate moves) after which the side to move has entries
# in the book: the king-side castling (stored as e1h1), the en-passant capture (the key with
# the file), double steps that no pawn can take en passant (the key without it) and plain moves.
BOOK_LINES = [
    [],
    ["e2e4", "e7e5"],
    ["e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"],
    ["e2e4", "d7d5", "e4e5", "f7f5"],
    ["e2e4", "c7c5"],
    ["d2d4", "d7d5"],
    ["c2c4"],
    ["d2d4"],
    ["d2d4", "d7d5", "c2c4"],
    ["c2c4", "e7e5", "b1c3"],
]
# make-book leaves out the moves that scored nothing; the test adds one of weight 0 in the
# start position, which the engine must never play.
ZERO_WEIGHT_MOVE = "g1f3"


def random_table(polyglot):
    data = open(polyglot, "rb").read()
    at = data.find(struct.pack("<Q", FIRST_KEY))
    assert at >= 0, "the key constants are not in %s" % polyglot
    return struct.unpack_from("<781Q", data, at)


class Board:
    """Just enough of a board to follow coordinate moves and compute Polyglot keys."""

    def __init__(self):
        back = "rnbqkbnr"
        self.sq = {}
        for f in range(8):
            self.sq[f] = back[f].upper()
            self.sq[8 + f] = "P"
            self.sq[48 + f] = "p"
            self.sq[56 + f] = back[f]
        self.white = True
        self.rights = set("KQkq")
        self.ep = None

    def play(self, move):
        fr = (ord(move[0]) - 97) + 8 * (int(move[1]) - 1)
        to = (ord(move[2]) - 97) + 8 * (int(move[3]) - 1)
        piece = self.sq.pop(fr)
        if piece in "Pp" and to == self.ep:
            self.sq.pop(to - 8 if self.white else to + 8, None)
        if piece in "Kk" and abs(to - fr) == 2:
            rook_from, rook_to = (fr + 3, fr + 1) if to > fr else (fr - 4, fr - 1)
            self.sq[rook_to] = self.sq.pop(rook_from)
        self.sq[to] = piece
        self.ep = (fr + to) // 2 if piece in "Pp" and abs(to - fr) == 16 else None
        for s, r in ((4, "KQ"), (60, "kq"), (0, "Q"), (7, "K"), (56, "q"), (63, "k")):
            if fr == s or to == s:
                self.rights -= set(r)
        self.white = not self.white

    def key(self, rnd):
        k = 0
        for s, p in self.sq.items():
            kind = "pnbrqk".index(p.lower())
            k ^= rnd[64 * (2 * kind + (1 if p.isupper() else 0)) + s]
        for i, r in enumerate("KQkq"):
            if r in self.rights:
                k ^= rnd[768 + i]
        if self.ep is not None:
            f = self.ep % 8
            pushed = self.ep - 8 if self.white else self.ep + 8
            mine = "P" if self.white else "p"
            if (f > 0 and self.sq.get(pushed - 1) == mine) or (f < 7 and self.sq.get(pushed + 1) == mine):
                k ^= rnd[772 + f]
        if self.white:
            k ^= rnd[780]
        return k


def entry(key, move, weight):
    fr = (ord(move[0]) - 97) + 8 * (int(move[1]) - 1)
    to = (ord(move[2]) - 97) + 8 * (int(move[3]) - 1)
    return struct.pack(">QHHI", key, fr << 6 | to, weight, 0)


def with_entry(data, new):
    """The book with one entry more, after the entries of the same key (the order kept)."""
    key = struct.unpack_from(">Q", new)[0]
    at = 0
    while at < len(data) and struct.unpack_from(">Q", data, at)[0] <= key:
        at += 16
    return data[:at] + new + data[at:]


def entries(data):
    """{key: [(move text, weight)]} with castling as the king's own move."""
    book = {}
    for i in range(0, len(data), 16):
        key, move, weight, _ = struct.unpack_from(">QHHI", data, i)
        to, fr, promo = move & 63, (move >> 6) & 63, (move >> 12) & 7
        text = "%s%d%s%d" % (chr(97 + fr % 8), fr // 8 + 1, chr(97 + to % 8), to // 8 + 1)
        text = {"e1h1": "e1g1", "e1a1": "e1c1", "e8h8": "e8g8", "e8a8": "e8c8"}.get(text, text)
        if promo:
            text += " nbrq"[promo]
        book.setdefault(key, []).append((text, weight))
    return book


def messages_in(lines):
    """The messages among the engine's lines: info strings other than the book move's."""
    return [l for l in lines if l.startswith("info string") and not l.startswith("info string book move")]


class Uci(EngineSession):
    def move(self, moves, depth=1):
        """The engine's move after the moves from the start, and whether it searched."""
        self.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        self.send("go depth %d" % depth)
        lines = self.until("bestmove")
        searched = any(re.match(r"^info .*\bdepth \d+", l) for l in lines)
        return lines[-1].split()[1], searched, lines


def start_uci(program, workdir, wineprefix, book):
    e = Uci(program, workdir, wineprefix)
    e.send("uci")
    e.until("uciok")
    e.send("setoption name Book File value " + book)
    e.send("isready")
    told = [l for l in e.until("readyok")[:-1] if l.startswith("info string")]
    return e, told


def check_book_moves(program, workdir, wineprefix, book):
    e, told = start_uci(program, workdir, wineprefix, "small.bin")
    assert not told, "a sound book is read without a message: %r" % told
    for line in BOOK_LINES:
        b = Board()
        for m in line:
            b.play(m)
        listed = [m for m, w in book.get(b.key(RND), []) if w > 0]
        assert listed, "the test's book has entries after %r" % line
        for _ in range(4):
            e.send("ucinewgame")
            move, searched, _ = e.move(line)
            assert not searched, "a book move after %r comes without a search" % line
            assert move in listed, "after %r the book lists %r, the engine played %s" % (line, listed, move)
    # Out of the book the engine searches.
    move, searched, _ = e.move(["e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4"])
    assert searched, "a search once the book has no entry"
    e.close()


def check_weights(program, workdir, wineprefix, book):
    start = book[Board().key(RND)]
    total = sum(w for _, w in start)
    e, _ = start_uci(program, workdir, wineprefix, "small.bin")
    draws = 300
    counts = {}
    for _ in range(draws):
        e.send("ucinewgame")
        move, searched, _ = e.move([])
        assert not searched
        counts[move] = counts.get(move, 0) + 1
    e.close()
    for move, w in start:
        p = w / total
        n = counts.get(move, 0)
        if w == 0:
            assert n == 0, "%s has weight 0 and was played %d times" % (move, n)
            continue
        # Five standard deviations either way: a sound reader fails this about once in 3.5 million runs.
        bound = 5 * math.sqrt(draws * p * (1 - p)) + 1
        assert abs(n - draws * p) <= bound, "%s: weight %d of %d, played %d of %d" % (move, w, total, n, draws)
    unknown = set(counts) - {m for m, _ in start}
    assert not unknown, "moves not in the book: %r" % unknown


def check_opened_every_game(program, workdir, wineprefix, book):
    """The book file is opened at every new game and looked up in at every move: a file
    written anew during a game serves from the next game on (this game searches instead)."""
    line = ["e2e4", "e7e5"]
    b = Board()
    for m in line:
        b.play(m)
    before = [m for m, w in book[b.key(RND)] if w > 0]
    with open(os.path.join(workdir, "small.bin"), "rb") as f:
        kept = f.read()
    with open(os.path.join(workdir, "changing.bin"), "wb") as f:
        f.write(kept)
    e, _ = start_uci(program, workdir, wineprefix, "changing.bin")
    e.send("ucinewgame")
    try:
        for changed, new_game, expected in ((False, False, before), (True, False, None), (True, True, ["b1c3"])):
            if changed:
                with open(os.path.join(workdir, "changing.bin"), "wb") as f:
                    f.write(entry(b.key(RND), "b1c3", 1))
            if new_game:
                e.send("ucinewgame")
            move, searched, lines = e.move(line)
            what = "%s, the book file %s: %s" % ("a new game" if new_game else "the same game",
                                                 "written anew" if changed else "as opened", move)
            assert not messages_in(lines), "%s: nothing told, got %r" % (what, messages_in(lines))
            if expected is None:
                assert searched, "%s: a search" % what
            else:
                assert not searched and move in expected, "%s, expected one of %r" % (what, expected)
    finally:
        e.close()


def check_large_book_stays_on_disk(program, workdir, wineprefix, book):
    """A 64 MiB book is looked up in its file: the engine's memory grows by far less than the
    file (the Linux builds, whose memory /proc shows)."""
    if program.endswith(".exe"):
        return
    with open(os.path.join(workdir, "small.bin"), "rb") as f:
        small = f.read()
    # Entries of a key below every position's key in the test: in order, and sound moves.
    filler = entry(1, "a2a3", 0) * (1 << 22)
    assert struct.unpack_from(">Q", small)[0] > 1
    with open(os.path.join(workdir, "large.bin"), "wb") as f:
        f.write(filler + small)
    resident = {}
    for name in ("small.bin", "large.bin"):
        e, told = start_uci(program, workdir, wineprefix, name)
        assert not told, "%s: read without a message, got %r" % (name, told)
        listed = [m for m, w in book[Board().key(RND)] if w > 0]
        for _ in range(3):
            e.send("ucinewgame")
            move, searched, _ = e.move([])
            assert not searched and move in listed, "%s: a book move of %r, got %s" % (name, listed, move)
        with open("/proc/%d/status" % e.proc.pid) as f:
            resident[name] = int(re.search(r"VmRSS:\s*(\d+) kB", f.read()).group(1))
        e.close()
    growth = resident["large.bin"] - resident["small.bin"]
    assert growth < 8 * 1024, "a 64 MiB book takes %d kB more memory than a small one" % growth


def damaged_books(data):
    """(name, bytes or a maker of the file, what the engine tells): truncated, keys out of
    order, an illegal move at the start; empty, zeros, 64 GiB of zeros (a sparse file: no
    memory, no disk), random bytes."""
    n = len(data) // 16
    swapped = data[(n - 1) * 16:] + data[16:(n - 1) * 16] + data[:16]
    start = Board().key(RND)
    illegal = bytearray(data)
    for i in range(0, len(data), 16):
        if struct.unpack_from(">Q", data, i)[0] == start:
            struct.pack_into(">H", illegal, i + 8, (0 << 6) | 56)  # a1a8: the rook jumps its own pawn

    def sparse(path):
        with open(path, "wb") as f:
            f.truncate(64 << 30)

    noise = random.Random(31).randbytes(4096)
    return [("truncated.bin", data[:-5], "is damaged (its size is no multiple of 16 bytes)"),
            ("unsorted.bin", swapped, "is damaged (its keys are out of order)"),
            ("illegal.bin", bytes(illegal), "is damaged (a move of the book is illegal in its position)"),
            ("empty.bin", b"", "is empty"),
            ("zeros.bin", bytes(4096), "is damaged (an entry holds no move)"),
            ("huge.bin", sparse, "is damaged (an entry holds no move)"),
            ("random.bin", noise, "is damaged")]


def check_damaged(program, workdir, wineprefix, data):
    for name, content, reason in damaged_books(data):
        path = os.path.join(workdir, name)
        if callable(content):
            content(path)
        else:
            with open(path, "wb") as f:
                f.write(content)
        text = "book %s %s" % (name, reason)
        # UCI: one info string, then games with a search.
        e, told = start_uci(program, workdir, wineprefix, name)
        for game in range(3):
            e.send("ucinewgame")
            move, searched, lines = e.move([], depth=2)
            told += [l for l in lines if l.startswith("info string")]
            assert searched and re.match(r"^[a-h][1-8][a-h][1-8]$", move), "%s: a searched move, got %s" % (name, move)
        e.send("isready")
        told += [l for l in e.until("readyok") if l.startswith("info string")]
        assert len(told) == 1 and text in told[0], "%s: told once that it %s, got %r" % (name, reason, told)
        e.close()
        # xboard: one tellusererror, and the game goes on with a search.
        x = XboardRun(program, workdir, wineprefix, name)
        x.check(text)
        os.remove(path)


def check_refusal_lasts(program, workdir, wineprefix, data):
    """A book found damaged in a game is not used in the games after it, until its file
    changes: here its start is sound and the position after 1.e4 e5 has an illegal move."""
    after = Board()
    for m in ("e2e4", "e7e5"):
        after.play(m)
    damaged = bytearray(data)
    for i in range(0, len(data), 16):
        if struct.unpack_from(">Q", data, i)[0] == after.key(RND):
            struct.pack_into(">H", damaged, i + 8, (0 << 6) | 56)  # a1a8
    path = os.path.join(workdir, "later.bin")
    with open(path, "wb") as f:
        f.write(damaged)
    e, messages = start_uci(program, workdir, wineprefix, "later.bin")
    try:
        steps = (([], False, []), (["e2e4", "e7e5"], True, ["later.bin is damaged"]), ("new", None, None),
                 ([], True, []), ("rewrite", None, None), ([], False, []))
        for moves, searched, expected in steps:
            if moves == "new":
                e.send("ucinewgame")
                continue
            if moves == "rewrite":
                with open(path, "wb") as f:
                    f.write(data)
                e.send("ucinewgame")
                continue
            _, did_search, lines = e.move(moves)
            messages = messages_in(lines)
            assert did_search == searched, "after %r: %s" % (moves, "a search" if searched else "a book move")
            assert len(messages) == len(expected) and all(t in m for t, m in zip(expected, messages)), \
                "after %r: told %r" % (moves, messages)
    finally:
        e.close()


def check_irregular(program, workdir, wineprefix, data):
    """Folders, pipes and devices are never opened (a pipe would block the engine): refused
    when named, told once when the named book becomes one, and the book serves again once it
    is a book file again. The Windows build under wine sees no pipes and no /dev/null: they
    cannot be read there."""
    windows = program.endswith(".exe")
    irregular = "cannot be read" if windows else "is no regular file"
    folder = os.path.join(workdir, "folder.bin")
    pipe = os.path.join(workdir, "pipe.bin")
    os.mkdir(folder)
    os.mkfifo(pipe)
    e, _ = start_uci(program, workdir, wineprefix, "small.bin")
    for name, reason in (("folder.bin", "is no regular file"), ("pipe.bin", irregular), ("/dev/null", irregular)):
        e.send("setoption name Book File value " + name)
        e.send("isready")
        messages = messages_in(e.until("readyok"))
        assert messages == ["info string the book file '%s' %s; the book stays as it was" % (name, reason)], \
            "%s named: %r" % (name, messages)
        e.send("ucinewgame")
        _, searched, _ = e.move([])
        assert not searched, "%s named: the book stays as it was" % name
    e.close()
    # The named book becomes a folder, then a pipe, between games, then a book file again.
    with open(os.path.join(workdir, "small.bin"), "rb") as f:
        kept = f.read()
    moving = os.path.join(workdir, "moving.bin")
    with open(moving, "wb") as f:
        f.write(kept)
    e, _ = start_uci(program, workdir, wineprefix, "moving.bin")
    try:
        for become, reason in ((folder, "is no regular file"), (pipe, None if windows else irregular), (None, None)):
            os.rename(moving, moving + ".kept")
            os.rename(become or moving + ".kept", moving)
            messages = []
            for game in range(2):
                e.send("ucinewgame")
                _, searched, lines = e.move([])
                messages += messages_in(lines)
                assert searched == (become is not None), "moving.bin as %s: %s" % (
                    become or "a book file", "a search" if become else "a book move")
            expected = ["info string book moving.bin %s; the engine plays without it" % reason] if reason else []
            assert messages == expected, "moving.bin as %s: told %r" % (become or "a book file", messages)
            if become:
                os.rename(moving, become)
                os.rename(moving + ".kept", moving)
    finally:
        e.close()
    # The command line refuses them at once.
    for name, reason in (("folder.bin", "is no regular file"), ("pipe.bin", irregular)):
        r = programs.run(program, ["--book", name], wineprefix=wineprefix, cwd=workdir, input=b"quit\n",
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        err = r.stderr.decode(errors="replace").strip().splitlines()
        assert r.returncode == 2 and err[-1:] == ["quandrel: the book file '%s' %s" % (name, reason)], \
            "--book %s: status %d, %r" % (name, r.returncode, err)


class XboardRun(Uci):
    def __init__(self, program, workdir, wineprefix, book):
        super().__init__(program, workdir, wineprefix, ["--book", book])

    def check(self, text):
        told = []
        self.send("xboard")
        self.send("protover 2")
        for game in range(2):
            self.send("new")
            self.send("post")
            self.send("sd 2")
            self.send("go")
            lines = self.until("kibitz")
            told += [l for l in lines if l.startswith("tellusererror")]
            thinking = [l for l in lines if re.match(r"^\s*\d+\s+-?\d+\s+\d+\s+\d+\s+", l)]
            assert thinking, "%s: the engine searches in xboard" % text
        self.send("ping 1")
        told += [l for l in self.until("pong") if l.startswith("tellusererror")]
        assert len(told) == 1 and text in told[0], "told once in xboard that %s, got %r" % (text, told)
        self.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True)
    ap.add_argument("--wineprefix", default=programs.default_wineprefix())
    ap.add_argument("--polyglot", default="/usr/games/polyglot")
    args = ap.parse_args()
    if not os.path.exists(args.polyglot):
        print("polyglot is not installed: skipped")
        return 77
    global RND
    RND = random_table(args.polyglot)
    engine = os.path.abspath(args.engine)
    if engine.endswith(".exe") and programs.init_wine(args.wineprefix):
        return 1
    with tempfile.TemporaryDirectory() as workdir:
        with open(os.path.join(workdir, "small.pgn"), "w") as f:
            f.write(PGN)
        subprocess.run([args.polyglot, "make-book", "-pgn", "small.pgn", "-bin", "small.bin", "-min-game", "1"],
                       cwd=workdir, check=True, stdout=subprocess.DEVNULL)
        data = open(os.path.join(workdir, "small.bin"), "rb").read()
        data = with_entry(data, entry(Board().key(RND), ZERO_WEIGHT_MOVE, 0))
        with open(os.path.join(workdir, "small.bin"), "wb") as f:
            f.write(data)
        book = entries(data)
        assert (ZERO_WEIGHT_MOVE, 0) in book[Board().key(RND)]
        failed = 0
        for name, case in (("book moves match the entries", check_book_moves),
                           ("weights respected over many draws", check_weights),
                           ("the book is opened at every new game", check_opened_every_game),
                           ("a large book is not read into memory", check_large_book_stays_on_disk),
                           ("damaged books are told once and skipped", check_damaged),
                           ("a damaged book stays out until it changes", check_refusal_lasts),
                           ("folders, pipes and devices are never opened", check_irregular)):
            try:
                case(engine, workdir, args.wineprefix, data if case in (check_damaged, check_refusal_lasts, check_irregular) else book)
                print("ok   %s" % name)
            except AssertionError as err:
                failed += 1
                print("FAIL %s: %s" % (name, err))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
