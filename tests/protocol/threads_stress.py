#!/usr/bin/env python3
"""Starts and stops searches many times with 1 to 8 threads, as a front end might.

  threads_stress.py [--rounds N] [--seed S] [--wineprefix DIR] [--flavour linux-thread] PROGRAM

Every round sets up a position and a thread count (cores, at times memory too) and starts a
search that it cuts short: "?" (move now), a new game, or, in the Linux builds, an analysis
ended with "exit" after a status request ("."); some rounds end the program with "quit" in the
middle of the search and start it again with other --threads. Each output line must have its
form: the thinking lines parse and count up their depths, every move announced and every line
of thinking is legal in its position, every search has ended
before the answer to a later unknown command, (checked with Debian's stockfish), the program answers
within its time and ends with status 0. A ThreadSanitizer or AddressSanitizer report on
standard error fails the run.
"""

import argparse
import os
import queue
import random
import re
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "perft"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import perftlib  # noqa: E402
import programs  # noqa: E402

POSITIONS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "8/8/8/2k5/2pP4/8/B7/4K3 b - d3 0 3",
    "6k1/5pp1/p3p2p/P2pP3/1P1P4/4BP2/5KPP/8 w - - 0 40",
    "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PB3PPP/2RQ1RK1 w - - 0 12",
    "8/k1P5/8/1K6/8/8/8/8 w - - 0 1",
]
THINKING = re.compile(r"^\s*(\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)\s+((?:[a-h][1-8][a-h][1-8][nbrq]?\s*)*)$")
MOVE = re.compile(r"^\d+\. \.\.\. ([a-h][1-8][a-h][1-8][nbrq]?)$")
STATUS = re.compile(r"^stat01: \d+ \d+ \d+ -?\d+ \d+( [a-h][1-8][a-h][1-8][nbrq]?)?$")
KIBITZ = re.compile(r"^kibitz W: -?\d+ Nodes: \d+ QNodes: \d+ Evals: \d+ cs: \d+ knps: \d+$")
SANITIZER = re.compile(r"(ThreadSanitizer|AddressSanitizer|LeakSanitizer|runtime error)")
ANSWER_TIMEOUT = 60.0 * float(os.environ.get("QUANDREL_TIMEOUT_SCALE", "1"))


class Failure(Exception):
    pass


class Engine:
    def __init__(self, program, threads, wineprefix, log):
        cmd, env = programs.command(program, ["--threads", str(threads)], wineprefix)
        self.wine = programs.is_windows(program)
        self.log = log
        self.log.append("start: " + " ".join(cmd))
        self.proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     text=True, env=env, bufsize=1)
        self.lines = queue.Queue()
        self.errors = []
        threading.Thread(target=self._read, args=(self.proc.stdout, self.lines), daemon=True).start()
        threading.Thread(target=self._read_err, daemon=True).start()
        self.send("xboard")
        self.send("post")

    @staticmethod
    def _read(stream, q):
        for line in stream:
            q.put(line.rstrip("\r\n"))
        q.put(None)

    def _read_err(self):
        for line in self.proc.stderr:
            if self.wine and programs.WINE_NOISE.match(line):
                continue
            self.errors.append(line.rstrip("\r\n"))

    def send(self, text):
        self.log.append("in < " + text)
        try:
            self.proc.stdin.write(text + "\n")
            self.proc.stdin.flush()
        except BrokenPipeError:
            raise Failure("the program ended (status %s); standard error: %s" % (self.proc.wait(), self.errors[-5:]))

    def line(self):
        try:
            text = self.lines.get(timeout=ANSWER_TIMEOUT)
        except queue.Empty:
            raise Failure("no answer within %.0f s" % ANSWER_TIMEOUT)
        if text is None:
            raise Failure("standard output ended")
        self.log.append("out> " + text)
        return text

    def finish(self, expect_quit=True):
        if not expect_quit:
            self.send("quit")
        try:
            code = self.proc.wait(timeout=ANSWER_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise Failure("the program did not end after quit")
        if code != 0:
            raise Failure("exit status %d" % code)


class Checker:
    """Thinking lines and moves of one search: their form, and legality with stockfish."""

    def __init__(self, stockfish):
        self.sf = stockfish
        self.cache = {}

    def legal_moves(self, fen, moves):
        key = (fen, tuple(moves))
        if key not in self.cache:
            with self.sf.lock:
                self.sf.send("position fen %s%s" % (fen, " moves " + " ".join(moves) if moves else ""))
                self.sf.send("go perft 1")
                out = self.sf.read_until("Nodes searched")
            self.cache[key] = set(perftlib.parse_divide(out)[0])
        return self.cache[key]

    def check_line(self, fen, moves, what):
        for i, m in enumerate(moves):
            if m not in self.legal_moves(fen, moves[:i]):
                raise Failure("%s: %s is not legal after %s in %s" % (what, m, " ".join(moves[:i]) or "nothing", fen))


def read_search(engine, checker, fen, until, last_depth=0):
    """Reads the output of one search up to a line that until() accepts; returns that line."""
    while True:
        text = engine.line()
        t = THINKING.match(text)
        if t:
            depth = int(t.group(1))
            if depth <= last_depth:
                raise Failure("depth %d after depth %d" % (depth, last_depth))
            last_depth = depth
            checker.check_line(fen, t.group(5).split(), "thinking line")
            continue
        if until(text):
            return text
        # "?" ends the search and is then answered as a command the engine does not know
        # "# ..." is a comment for the front end (a cores or memory value the command line keeps out)
        if (text in ("", "UNKNOWN COMMAND: ?", "NO BOOK") or KIBITZ.match(text) or text.startswith(("feature ", "# "))
                or STATUS.match(text)):
            continue
        if re.match(r"^(1-0|0-1|1/2-1/2) \{.*\}$", text):
            continue
        raise Failure("unexpected line %r" % text)


def sync(engine, checker, fen, r):
    """Sends an unknown command and reads up to its answer: the search before it has ended."""
    engine.send("sync%d" % r)
    read_search(engine, checker, fen, lambda t: t == "UNKNOWN COMMAND: sync%d" % r)


def run(args):
    rng = random.Random(args.seed)
    stockfish_path = perftlib.find_stockfish()
    if not stockfish_path:
        print("threads_stress: stockfish is missing (scripts/install-deps installs it)", file=sys.stderr)
        return 2
    checker = Checker(perftlib.Stockfish(stockfish_path))
    linux = not args.program.endswith(".exe")
    log = []
    engine = Engine(args.program, rng.randint(1, args.max_threads), args.wineprefix, log)
    engines = [engine]
    counts = {"move-now": 0, "new-position": 0, "analysis": 0, "quit": 0}
    try:
        for r in range(args.rounds):
            del log[:-200]
            log.append("round %d" % r)
            fen = rng.choice(POSITIONS)
            engine.send("cores %d" % rng.randint(1, args.max_threads))
            if rng.random() < 0.2:
                engine.send("memory %d" % rng.choice([1, 16, 48, 64]))
            engine.send("force")
            engine.send("setboard " + fen)
            kind = rng.random()
            if kind < 0.1:
                # quit in the middle of a search, then a new program with another --threads
                engine.send("st 30")
                engine.send("go")
                time.sleep(rng.random() * 0.02)
                engine.send("quit")
                engine.finish()
                counts["quit"] += 1
                engine = Engine(args.program, rng.randint(1, args.max_threads), args.wineprefix, log)
                engines.append(engine)
                continue
            if linux and kind < 0.35:
                engine.send("analyze")
                time.sleep(rng.random() * 0.02)
                engine.send(".")
                read_search(engine, checker, fen, lambda t: STATUS.match(t) is not None)
                engine.send("exit")
                sync(engine, checker, fen, r)
                counts["analysis"] += 1
                continue
            engine.send("st 30")
            engine.send("go")
            time.sleep(rng.random() * 0.02)
            if kind < 0.55:
                # a new game in the middle of the search: the search ends without its move, which
                # belonged to the game that is gone; only a search that had ended by itself before
                # the line came (a quick mate) may have announced its move
                engine.send("new")
                engine.send("sync%d" % r)
                answer = "UNKNOWN COMMAND: sync%d" % r
                text = read_search(engine, checker, fen, lambda t: t == answer or MOVE.match(t) is not None)
                if text != answer:
                    checker.check_line(fen, [MOVE.match(text).group(1)], "move")
                    read_search(engine, checker, fen, lambda t: t == answer)
                counts["new-position"] += 1
                continue
            engine.send("?")
            move = MOVE.match(read_search(engine, checker, fen, lambda t: MOVE.match(t) is not None)).group(1)
            checker.check_line(fen, [move], "move")
            sync(engine, checker, fen, r)
            counts["move-now"] += 1
        engine.finish(expect_quit=False)
    except Failure as e:
        print("threads_stress: %s" % e, file=sys.stderr)
        print("\n".join(log[-int(os.environ.get("STRESS_LOG_LINES", "40")):]), file=sys.stderr)
        engine.proc.kill()
        return 1
    finally:
        checker.sf.close()
    errors = [e for eng in engines for e in eng.errors]
    bad = [e for e in errors if SANITIZER.search(e)] or errors
    if bad:
        print("threads_stress: standard error:\n" + "\n".join(bad[:40]), file=sys.stderr)
        return 1
    print("threads_stress: %d rounds passed (%s)" % (args.rounds, ", ".join("%s %d" % kv for kv in counts.items())))
    return 0


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("program")
    p.add_argument("--rounds", type=int, default=1000)
    p.add_argument("--seed", type=int, default=12)
    p.add_argument("--max-threads", type=int, default=8)
    p.add_argument("--wineprefix", default=programs.default_wineprefix())
    p.add_argument("--flavour", default="linux", help="accepted for symmetry with run_transcripts.py")
    return run(p.parse_args())


if __name__ == "__main__":
    sys.exit(main())
