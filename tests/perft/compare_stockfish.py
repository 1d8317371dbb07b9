#!/usr/bin/env python3
"""Compares `quandrel-tools perft` with Stockfish's `go perft` move by move.

usage: compare_stockfish.py --tools PATH [--stockfish PATH] [--depth N] [--mirror] [--jobs N]
                            [--chess960 N [--walks N] [--seed N]] [FILE...]

Each FILE holds one position per line ("FEN" or "FEN ; depth", '#' comments). With
--mirror every position is also run with the colours exchanged. With --chess960 N, both
programs play Chess960 (the positions of the files too) and N random Chess960 start positions
are added (every other one with Shredder-FEN castling, the rest X-FEN's KQkq), each with
--walks positions reached from it by random legal moves (Stockfish's FEN, with the rooks'
files). Exits 1 on any difference.
"""
import argparse
import concurrent.futures
import os
import queue
import random
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import perftlib  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tools", required=True)
    ap.add_argument("--stockfish")
    ap.add_argument("--depth", type=int, default=3)
    ap.add_argument("--mirror", action="store_true")
    ap.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 2))
    ap.add_argument("--chess960", type=int, default=0)
    ap.add_argument("--walks", type=int, default=3)
    ap.add_argument("--seed", type=int, default=960)
    ap.add_argument("files", nargs="*")
    args = ap.parse_args()

    sf_path = perftlib.find_stockfish(args.stockfish)
    if not sf_path:
        print("stockfish not found; scripts/install-deps installs it")
        return 1

    work = []
    for path in args.files:
        for fen, depth in perftlib.read_positions(path, args.depth):
            work.append((fen, depth))
            if args.mirror:
                work.append((perftlib.mirrored(fen), depth))

    fishes = [perftlib.Stockfish(sf_path, chess960=args.chess960 > 0) for _ in range(args.jobs)]
    rng = random.Random(args.seed)
    for i in range(args.chess960):
        start = perftlib.chess960_fen(rng, shredder=i % 2 == 1)
        work.append((start, args.depth))
        for _ in range(args.walks):
            work.append((fishes[0].walk(start, rng.randint(1, 24), rng), args.depth))
    idle = queue.Queue()
    for f in fishes:
        idle.put(f)

    def check(i):
        fen, depth = work[i]
        mine, my_total, _ = perftlib.ours(args.tools, fen, depth, chess960=args.chess960 > 0)
        fish = idle.get()
        try:
            theirs, their_total, _ = fish.perft(fen, depth)
        finally:
            idle.put(fish)
        faults = []
        if my_total != their_total:
            faults.append("total %s, stockfish %s" % (my_total, their_total))
        for m in sorted(set(mine) | set(theirs)):
            if mine.get(m) != theirs.get(m):
                faults.append("%s: %s, stockfish %s" % (m, mine.get(m, "missing"), theirs.get(m, "missing")))
        return fen, depth, their_total or 0, faults

    t0 = time.time()
    failed = 0
    nodes = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for fen, depth, total, faults in pool.map(check, range(len(work))):
            nodes += total
            if faults:
                failed += 1
                print("MISMATCH perft %d %s" % (depth, fen))
                for f in faults[:20]:
                    print("    " + f)
    for f in fishes:
        f.close()
    print("%d positions, %d nodes, %d mismatches, %.1f s" % (len(work), nodes, failed, time.time() - t0))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
