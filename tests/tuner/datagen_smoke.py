#!/usr/bin/env python3
"""quandrel-tools datagen end to end: a few short games write whole 32-byte records whose
pieces, results and sides are well formed; a second run with more games appends only the
new games (resuming after the highest game in the file), and a record cut short at the end
(a run stopped while writing) is cut off first."""

import os
import struct
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import programs  # noqa: E402

RECORD = struct.Struct("<Q16shBBI")
PIECE_CODES = {1, 2, 3, 5, 6, 7}


def run(tools, *args):
    proc = programs.run(tools, args, capture_output=True, text=True, timeout=240)
    if proc.returncode != 0:
        sys.exit(f"{' '.join(args)}: exit {proc.returncode}\n{proc.stdout}{proc.stderr}")
    return proc.stderr


def records(path):
    data = open(path, "rb").read()
    if len(data) % RECORD.size:
        sys.exit(f"{len(data)} bytes: not whole records")
    out = [RECORD.unpack_from(data, i) for i in range(0, len(data), RECORD.size)]
    for occupied, pieces, score, result, side, game in out:
        n = bin(occupied).count("1")
        codes = [(pieces[i // 2] >> (4 * (i % 2))) & 15 for i in range(n)]
        kings = [c for c in codes if c & 7 == 3]
        if any(c & 7 not in PIECE_CODES for c in codes) or sorted(kings) != [3, 11]:
            sys.exit(f"game {game}: pieces {codes} are no position")
        if result > 2 or side > 1 or abs(score) > 2000:
            sys.exit(f"game {game}: result {result}, side {side}, score {score}")
    return out


def main():
    tools = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "data.bin")
        common = ("--nodes", "600", "--threads", "2", "--out", data)
        said = run(tools, "datagen", "--games", "4", *common)
        first = records(data)
        games = {r[5] for r in first}
        if not first or not games <= {0, 1, 2, 3} or "positions from" not in said:
            sys.exit(f"{len(first)} records of games {sorted(games)}; said:\n{said}")
        with open(data, "ab") as f:
            f.write(b"\x01\x02\x03")  # a record begun, not ended
        run(tools, "datagen", "--games", "6", *common)
        second = records(data)
        if second[:len(first)] != first:
            sys.exit("the second run changed the records of the first")
        added = {r[5] for r in second[len(first):]}
        if not added <= set(range(max(games) + 1, 6)):
            sys.exit(f"the second run played games {sorted(added)} after games {sorted(games)}")
    print("datagen: records whole and well formed, resumed after the last game")
    return 0


if __name__ == "__main__":
    sys.exit(main())
