#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz corpus from the project's own test material.

  fen     every FEN of the perft position lists and of the unit tests
  move    those positions with move text from the notation transcript and the book
  book    the shipped book, and each of its games on its own
  xboard  the input of every protocol transcript session (its send: lines)
  uci     the input of every UCI session of the transcripts (those that start with "uci"),
          and "uci" with each of its searches: the lines up to a go since the last one

Seeds are named seed-<hash>; the inputs the fuzzer found later (named by libFuzzer) stay.
Run it again after adding test material: tests/fuzz/make_seeds.py
"""

import glob
import hashlib
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CORPUS = os.path.join(HERE, "corpus")
FEN_RE = re.compile(r'"([rnbqkpRNBQKP1-8/]{8,}(?: [wb](?: [KQkq-]+(?: [a-h1-8-]+(?: \d+ \d+)?)?)?)?)"')
REPEAT_RE = re.compile(r"\$\{(.)\*(\d+)\}")
# The transcripts' lines of 100,000 characters stay out of the UCI seeds, which the fuzzer
# would cut short at its input limit anyway.
UCI_SEED_LINE = 4096
MOVE_RE = re.compile(r"^(?:[NBRQK]?[a-h]?[1-8]?x?[a-h][1-8](?:=?[NBRQnbrq])?[+#]?|O-O(?:-O)?|[a-h][1-8][a-h][1-8][nbrq]?)$")


def write(kind, data):
    if isinstance(data, str):
        data = data.encode()
    d = os.path.join(CORPUS, kind)
    os.makedirs(d, exist_ok=True)
    name = "seed-" + hashlib.sha1(data).hexdigest()[:16]
    # A seed that shows a known fault being mended elsewhere waits in pending/ instead.
    if any(hashlib.sha1(open(p, "rb").read()).hexdigest()[:16] == name[5:]
           for p in glob.glob(os.path.join(CORPUS, "pending", kind, "*"))):
        return
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def perft_fens():
    out = []
    for path in sorted(glob.glob(os.path.join(ROOT, "tests", "perft", "*.fen"))):
        with open(path) as f:
            for line in f:
                line = line.split("#", 1)[0].split(";", 1)[0].strip()
                if line:
                    out.append(line)
    return out


def unit_fens():
    out = []
    for path in sorted(glob.glob(os.path.join(ROOT, "tests", "unit", "*.*"))):
        with open(path, errors="replace") as f:
            out += FEN_RE.findall(f.read())
    return out


def transcript_sessions():
    """The send: lines of each session of each transcript, as one stream per session."""
    sessions = []
    for path in sorted(glob.glob(os.path.join(ROOT, "tests", "protocol", "transcripts", "*.txt"))):
        current = []
        with open(path) as f:
            for raw in f:
                line = raw.rstrip("\n")
                if line.startswith("args:"):
                    if current:
                        sessions.append(current)
                    current = []
                m = re.match(r"^send(?:-[a-z]+)?: ?(.*)$", line)
                if not m:
                    continue
                text = REPEAT_RE.sub(lambda r: r.group(1) * int(r.group(2)), m.group(1))
                if "${" in text:
                    continue
                current.append(text)
        if current:
            sessions.append(current)
    return sessions


def main():
    start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
    fens = list(dict.fromkeys(perft_fens() + unit_fens()))
    for fen in fens:
        write("fen", fen)
    # Reading the most of a FEN, fields of the last FENs cut away one by one.
    for fen in fens[:8]:
        fields = fen.split()
        for n in range(1, len(fields)):
            write("fen", " ".join(fields[:n]))

    sessions = transcript_sessions()
    for s in sessions:
        write("xboard", "".join(line + "\n" for line in s))

    for s in sessions:
        if s[0] != "uci":
            continue
        write("uci", "".join(line + "\n" for line in s if len(line) <= UCI_SEED_LINE))
        block = []
        for line in s[1:]:
            block.append(line)
            if line.split()[:1] == ["go"]:
                write("uci", "".join(l + "\n" for l in ["uci"] + block if len(l) <= UCI_SEED_LINE))
                block = []

    moves = [line for s in sessions for line in s if MOVE_RE.match(line)]
    with open(os.path.join(ROOT, "book", "quabook.pgn")) as f:
        book = f.read()
    games = re.findall(r"((?:\[[^\n]*\]\n)+)\n*(1\.[^\n]*\n)", book)
    for i in range(0, len(moves), 8):
        write("move", start + "\n" + "\n".join(moves[i:i + 8]) + "\n")
    for fen in fens[::7]:
        write("move", fen + "\n" + "\n".join(moves[:4]) + "\n")
    for tags, movetext in games[:24]:
        plies = [w for w in movetext.split() if not re.match(r"^\d+\.$", w)]
        plies = [re.sub(r"^\d+\.", "", w) for w in plies if w not in ("1-0", "0-1", "1/2-1/2", "*")]
        write("move", start + "\n" + "\n".join(plies[:24]) + "\n")

    write("book", book)
    for tags, movetext in games:
        write("book", tags + movetext)


if __name__ == "__main__":
    main()
