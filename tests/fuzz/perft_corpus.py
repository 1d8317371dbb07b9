#!/usr/bin/env python3
"""Perft of every sound position of the FEN corpus against Debian's Stockfish.

Usage: perft_corpus.py --fuzz-fen build/fuzz/bin/fuzz_fen --tools build/fuzz/bin/quandrel-tools
                       [--stockfish PATH] [--depth 3]

The FEN harness replays tests/fuzz/corpus/fen and corpus/regressions/fen and writes the FEN
of every position the engine accepted and that is sound (the harness's own test of a
position no front end would refuse); each distinct one is counted to the depth by
quandrel-tools and by Stockfish (`go perft`), and the counts must be equal. A difference is
shown with the root moves whose counts differ.
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "perft"))
import perftlib  # noqa: E402

CORPUS = os.path.join(HERE, "corpus")


def sound_fens(fuzz_fen):
    dirs = [d for d in (os.path.join(CORPUS, "fen"), os.path.join(CORPUS, "regressions", "fen")) if os.path.isdir(d)]
    with tempfile.TemporaryDirectory(prefix="quandrel-perft-corpus-") as work:
        out = os.path.join(work, "sound.fen")
        env = dict(os.environ, QUANDREL_FUZZ_SOUND_FENS=out)
        r = subprocess.run([fuzz_fen, "-close_fd_mask=3", "-runs=0"] + dirs, cwd=work, env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
        if r.returncode != 0:
            sys.stdout.write(r.stdout[-4000:])
            sys.exit("perft_corpus: the FEN harness failed on the corpus")
        with open(out) as f:
            return list(dict.fromkeys(line.strip() for line in f if line.strip()))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--fuzz-fen", required=True)
    ap.add_argument("--tools", required=True)
    ap.add_argument("--stockfish")
    ap.add_argument("--depth", type=int, default=3)
    a = ap.parse_args()
    a.fuzz_fen, a.tools = os.path.abspath(a.fuzz_fen), os.path.abspath(a.tools)
    if not os.access(a.fuzz_fen, os.X_OK):
        sys.exit("perft_corpus: %s is missing; build it with `make fuzz-build`" % a.fuzz_fen)
    sf_path = perftlib.find_stockfish(a.stockfish)
    if not sf_path:
        sys.exit("perft_corpus: Stockfish not found (scripts/install-deps installs it)")
    fens = sound_fens(a.fuzz_fen)
    sf = perftlib.Stockfish(sf_path)
    bad = 0
    try:
        for fen in fens:
            our_moves, our_total, _ = perftlib.ours(a.tools, fen, a.depth)
            sf_moves, sf_total, _ = sf.perft(fen, a.depth)
            if our_total == sf_total:
                continue
            bad += 1
            diff = sorted(m for m in set(our_moves) | set(sf_moves) if our_moves.get(m) != sf_moves.get(m))
            print("%s: %d against Stockfish's %d; moves: %s" % (fen, our_total, sf_total, ", ".join(
                "%s %s/%s" % (m, our_moves.get(m, "-"), sf_moves.get(m, "-")) for m in diff)))
    finally:
        sf.close()
    print("%d sound positions of the corpus, perft %d: %d differ from Stockfish" % (len(fens), a.depth, bad))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
