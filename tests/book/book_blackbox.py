#!/usr/bin/env python3
"""Black-box tests of the opening book: the engine is started in a fresh directory that
holds the case's quabook.pgn (or none), and is driven through its pipes.

  book_blackbox.py --engine build/bin/quandrel
  book_blackbox.py --engine build/bin/quandrel-win.exe --wineprefix DIR

The .exe runs under wine with a private prefix (created on first use). A step sends one
line; a step with "=>" then waits for the engine's move and checks it: "e2e4 book" means
the move e2e4 played from the book (no thinking line, kibitz with zero counts; "any book":
any move from the book), "search"
means a move found by a search (thinking lines, kibitz with a node count above zero).
"""

import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import programs  # noqa: E402
from engine_session import EngineSession  # noqa: E402

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
ANNOUNCE = re.compile(r"^(\d+)\. \.\.\. ([a-h][1-8][a-h][1-8][qrbn]?)$")
KIBITZ = re.compile(r"^kibitz W: (-?\d+) Nodes: (\d+) QNodes: (\d+) Evals: (\d+) cs: (\d+) knps: (\d+)$")
THINKING = re.compile(r"^\s*\d+\s+-?\d+\s+\d+\s+\d+\s+")
SHIPPED_BOOK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "book", "quabook.pgn")

# Each case: name, book file text (None: no file), steps. A step is "line", or
# "line => expectation", or a dict {build: step} for steps that differ between the
# Linux builds ("linux") and the Windows build ("win"); a missing build skips the step.
# "start: NO BOOK" / "start: silent" check what the engine writes before the feature line,
# "start: told TEXT" that it tells once "book quabook.pgn TEXT; the engine plays without it"
# there (and, in the Windows build, NO BOOK when "NO BOOK" follows). A step "write: TEXT"
# writes the book file anew. A book "@folder", "@pipe", "@zeros" (64 GiB of zeros, a sparse
# file) or "@random" is made so.
NOT_REGULAR = "is no regular file"
NO_GAME = "holds no game the engine played"
CASES = [
    ("one white game (the Windows build reverses the side)",
     '[White "Quandrel 5.2"]\n1.e4 e5 2.Nf3 *\n',
     ["start: silent", "new", "sd 2",
      {"linux": "go => e2e4 book", "win": "go => search"},
      "new", "sd 2",
      {"linux": "e2e4 => search", "win": "e2e4 => e7e5 book"},
      "new", "sd 2",
      {"linux": "go => e2e4 book"},
      {"linux": "e7e5 => g1f3 book"},
      {"linux": "b8c6 => search"}]),
    ("one black game under a seven-letter name (Windows compares all eight letters)",
     '[Black "QuandreX 1"]\n1.e4 e5 2.Nf3 Nc6 *\n',
     ["new", "sd 2",
      {"linux": "e2e4 => e7e5 book", "win": "e2e4 => search"},
      {"linux": "g1f3 => b8c6 book"}]),
    ("missing book file",
     None,
     [{"linux": "start: silent", "win": "start: NO BOOK"},
      {"linux": "new => silent", "win": "new => NO BOOK"},
      "sd 2", "e2e4 => search"]),
    ("no book move after setboard until the next new",
     '[White "Quandrel"]\n1.e4 e5 2.Nf3 *\n[Black "Quandrel"]\n1.e4 e5 2.Nf3 *\n',
     ["new", "sd 2", "setboard " + START_FEN, "go => search",
      "new", "sd 2", "go => e2e4 book"]),
    ("a movetext line longer than 254 characters (the Windows build reads whole lines)",
     '[Black "Quandrel"]\n1.e4 e5' + " " * 300 + "2.Nf3 Nc6 *\n",
     ["new", "sd 2",
      {"linux": "e2e4 => e7e5 book", "win": "go => e2e4 book"},
      {"linux": "g1f3 => search", "win": "e7e5 => g1f3 book"}]),
    # Files that are no book: told once, then the engine plays without them at every new game,
    # until the file changes. A pipe is never opened (it would block the engine): the Windows
    # build under wine sees none.
    ("a folder named as the book",
     "@folder",
     [{"linux": "start: told " + NOT_REGULAR, "win": "start: told " + NOT_REGULAR + " NO BOOK"},
      {"linux": "new => silent", "win": "new => NO BOOK"}, "sd 2", "e2e4 => search"]),
    ("a pipe named as the book",
     "@pipe",
     [{"linux": "start: told " + NOT_REGULAR, "win": "start: NO BOOK"},
      {"linux": "new => silent", "win": "new => NO BOOK"}, "sd 2", "e2e4 => search"]),
    ("64 GiB of zeros",
     "@zeros",
     ["start: told " + NO_GAME, "new => silent", "sd 2", "e2e4 => search"]),
    ("random bytes",
     "@random",
     ["start: told " + NO_GAME, "new => silent", "sd 2", "e2e4 => search"]),
    ("an empty file",
     "",
     ["start: told " + NO_GAME, "new => silent", "sd 2", "e2e4 => search"]),
    ("a book without the engine's games, then written anew with one",
     '[White "Someone"]\n[Black "Somebody"]\n1.e4 e5 2.Nf3 *\n',
     ["start: told " + NO_GAME, "new => silent", "sd 2", "e2e4 => search",
      'write: [Black "Quandrel"]\n1.e4 e5 2.Nf3 *\n',
      "new => silent", "sd 2", {"linux": "e2e4 => e7e5 book", "win": "go => e2e4 book"}]),
    ("the shipped book loads without a message and has a first move for White",
     "@shipped",
     ["start: silent", "new => silent", "sd 2", "go => any book"]),
]


class Engine(EngineSession):
    def sync(self):
        """Lines written before the engine answers a marker command."""
        self.send("zzsync")
        return self.until(re.compile(r"^UNKNOWN COMMAND: zzsync"))[:-1]


def check_move(lines, expectation):
    """Checks the engine's answer (the lines up to its kibitz line) against the expectation."""
    moves = [ANNOUNCE.match(l).group(2) for l in lines if ANNOUNCE.match(l)]
    assert len(moves) == 1, "one move announcement, got %r" % moves
    kib = KIBITZ.match(lines[-1])
    nodes = int(kib.group(2)) + int(kib.group(3))
    thinking = [l for l in lines if THINKING.match(l)]
    words = expectation.split()
    if words == ["search"]:
        assert thinking, "thinking lines before a searched move"
        assert nodes > 0, "a searched move counts nodes"
        return
    move, kind = words
    assert kind == "book"
    assert move == "any" or moves[0] == move, "move %s, expected %s" % (moves[0], move)
    assert not thinking, "no thinking line before a book move"
    assert kib.group(1) == "0" and nodes == 0 and kib.group(4) == "0", "kibitz with zero counts: " + lines[-1]
    assert kib.group(6) == "0", "no nodes per second after a book move"


def check_start(expectation, before):
    """Checks what the engine wrote before its feature line."""
    if expectation.startswith("told "):
        text = expectation[len("told "):]
        nobook = text.endswith(" NO BOOK")
        text = text[:-len(" NO BOOK")] if nobook else text
        told = ["tellusererror book quabook.pgn %s; the engine plays without it" % text]
        expected = told + (["NO BOOK"] if nobook else [])
        assert sorted(before) == sorted(expected), "told once before the feature line, got %r" % before
    elif expectation == "NO BOOK":
        assert "NO BOOK" in before, "NO BOOK before the feature line, got %r" % before
    else:
        assert not before, "nothing before the feature line, got %r" % before


def run_case(program, build, name, book, steps, wineprefix):
    with tempfile.TemporaryDirectory(prefix="quandrel-book-") as d:
        if book == "@shipped":
            if not os.path.exists(SHIPPED_BOOK):
                print("FAIL %s: %s is missing" % (name, SHIPPED_BOOK))
                return False
            with open(SHIPPED_BOOK) as f:
                book = f.read()
        path = os.path.join(d, "quabook.pgn")
        if book == "@folder":
            os.mkdir(path)
        elif book == "@pipe":
            os.mkfifo(path)
        elif book == "@zeros":
            with open(path, "wb") as f:
                f.truncate(64 << 30)
        elif book == "@random":
            with open(path, "wb") as f:
                f.write(random.Random(29).randbytes(65536))
        elif book is not None:
            with open(path, "w") as f:
                f.write(book)
        eng = Engine(program, d, wineprefix)
        try:
            eng.send("xboard")
            before = eng.until(re.compile(r"^feature done=0$"))[:-1]
            # The rest of the answer to xboard: ping, the line of the engine's options, then
            # the line that ends the features.
            rest = eng.until(re.compile(r"^feature .*done=1$"))
            assert len(rest) == 3 and rest[0] == "feature ping=1" and rest[1].startswith("feature option="), \
                "feature ping=1, the option line and done=1, got %r" % rest
            eng.send("post")
            for step in steps:
                if isinstance(step, dict):
                    step = step.get(build)
                    if step is None:
                        continue
                if step.startswith("start: "):
                    check_start(step[len("start: "):], before)
                    continue
                if step.startswith("write: "):
                    with open(path, "w") as f:
                        f.write(step[len("write: "):])
                    continue
                line, _, expectation = step.partition(" => ")
                eng.send(line)
                if not expectation:
                    continue
                if expectation in ("NO BOOK", "silent"):
                    out = eng.sync()
                    if expectation == "NO BOOK":
                        assert out == ["NO BOOK"], "NO BOOK after %s, got %r" % (line, out)
                    else:
                        assert out == [], "nothing after %s, got %r" % (line, out)
                    continue
                check_move(eng.until(KIBITZ), expectation)
            # The book never complains: no unknown command and no illegal move.
            out = eng.sync()
            assert not [l for l in out if "UNKNOWN" in l or "Illegal" in l], out
        except AssertionError as e:
            eng.proc.kill()
            print("FAIL %s: %s\n  %s" % (name, e, "\n  ".join(eng.transcript[-40:])))
            return False
        err = eng.close()
        if "Illegal move" in err:
            print("FAIL %s: messages on standard error: %s" % (name, err))
            return False
        print("ok   %s" % name)
        return True


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--engine", required=True)
    ap.add_argument("--wineprefix", default=programs.default_wineprefix())
    a = ap.parse_args()
    a.engine = os.path.abspath(a.engine)
    build = "win" if a.engine.endswith(".exe") else "linux"
    if build == "win" and programs.init_wine(a.wineprefix):
        return 1
    failed = 0
    for name, book, steps in CASES:
        failed += not run_case(a.engine, build, name, book, steps, a.wineprefix)
    print("%d passed, %d failed" % (len(CASES) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
