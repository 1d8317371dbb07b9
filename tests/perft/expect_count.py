#!/usr/bin/env python3
"""Runs `quandrel-tools perft DEPTH FEN` and checks the total against a known count.

usage: expect_count.py TOOLS DEPTH COUNT FEN...
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import perftlib  # noqa: E402


def main():
    if len(sys.argv) < 5:
        print(__doc__)
        return 2
    tools, depth, expected, fen = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), " ".join(sys.argv[4:])
    moves, total, seconds = perftlib.ours(tools, fen, depth)
    print("perft %d %s: %s nodes (expected %d), %d root moves, %.1f s" % (depth, fen, total, expected, len(moves),
                                                                         seconds))
    return 0 if total == expected else 1


if __name__ == "__main__":
    sys.exit(main())
