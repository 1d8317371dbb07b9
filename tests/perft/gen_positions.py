#!/usr/bin/env python3
"""Writes positions from random legal games, one FEN per line, for the perft comparison.

The games are played by picking uniformly among the legal moves that Stockfish lists
(`go perft 1`), with a fixed seed, so the same Stockfish gives the same file. Each game
stops at a ply chosen at random (or at mate or stalemate) and gives one position.

usage: gen_positions.py [--stockfish PATH] [--games N] [--seed S] > random_positions.fen
"""
import argparse
import random
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import perftlib  # noqa: E402


class Stockfish(perftlib.Stockfish):
    """The perft comparison's Stockfish process, also asked for move lists and FENs."""

    def legal_moves(self, moves):
        self.send("position startpos moves " + " ".join(moves) if moves else "position startpos")
        self.send("go perft 1")
        out = self.read_until("Nodes searched")
        return [line.split(":")[0] for line in out if ": " in line and not line.startswith("Nodes")]

    def fen(self, moves):
        self.send("position startpos moves " + " ".join(moves) if moves else "position startpos")
        self.send("d")
        for line in self.read_until("Checkers"):
            if line.startswith("Fen: "):
                return line[5:]
        raise RuntimeError("no FEN in the board display")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--stockfish", default="/usr/games/stockfish")
    ap.add_argument("--games", type=int, default=300)
    ap.add_argument("--seed", type=int, default=20240611)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    sf = Stockfish(args.stockfish)
    seen = set()
    while len(seen) < args.games:
        # Most games stop early enough to keep castling rights and many pieces on the board.
        band = rng.random()
        target = rng.randint(2, 30) if band < 0.4 else rng.randint(31, 90) if band < 0.8 else rng.randint(91, 200)
        moves = []
        fen = None
        while len(moves) < target:
            legal = sf.legal_moves(moves)
            if not legal:
                break
            m = rng.choice(sorted(legal))
            moves.append(m)
            # Stop on half of the positions where an en-passant capture is possible.
            if m[0] == m[2] and (m[1], m[3]) in (("2", "4"), ("7", "5")) and rng.random() < 0.5:
                f = sf.fen(moves)
                if f.split()[3] != "-":
                    fen = f
                    break
        if fen is None:
            fen = sf.fen(moves)
        if fen in seen:
            continue
        seen.add(fen)
        print(fen)
    sf.close()


if __name__ == "__main__":
    sys.exit(main())
