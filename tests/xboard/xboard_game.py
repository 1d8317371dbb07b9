#!/usr/bin/env python3
"""Plays short games of Quandrel against Fairy-Max in xboard (scripts/xboard-match)
and checks what xboard saved and logged:

- the PGN holds the game with a legal result (1-0, 0-1, 1/2-1/2) in the tag and at the
  end of the movetext, and Quandrel made moves in it (from a set-up position: at least
  when it moves first);
- the result comment is no forfeit: no illegal move, no false claim, and Quandrel did not
  lose on time (xboard writes "White wins on time" / "Black wins on time");
- in xboard's debug log neither xboard nor Quandrel reports an illegal move, an unknown
  command, a forfeit or a false claim, and the engine did not die;
- with pondering on, xboard's last word on it was "hard" and the engine pondered
  (thinking lines with the predicted move in parentheses); with pondering off it was
  "easy" and the engine never pondered;
- with --uci our engine runs as a UCI engine through polyglot (xboard -fUCI): polyglot's
  log of the UCI exchange shows exactly one bestmove for every go, no "info string" (the
  engine's word for a refused command), and "go ponder" exactly when pondering is on;
- with --engine-options the options are set as xboard's engine settings dialog sets them
  (-firstOptions), and with --max-depth none of our engine's thinking lines in xboard's log
  goes deeper than that (a strength level's depth cap);
- with --per-start the log is cut at every start of our engine (xboard starts it afresh for
  every game and sends the options it holds again): in every start xboard sends each option
  at most once (a feature after done=1 would make it hold the options twice) and the values of
  --engine-options as the last of their names; every --every-start pattern matches a line of
  our engine in each game's start (not in the load before the match, which xboard ends before
  the engine answers), and no --never pattern any line of it;
- with a fixed time per move (--st N) no move of Quandrel took more than N seconds and
  half a second (as xboard's log times it; an engine that ignores st takes its time from
  the clock, a 32nd of five minutes).

With --fen every game starts from that position, --first-move requires each game to open
with that move (in xboard's notation), --result that it ends with that result and --comment
that its result comment matches a pattern; with --variant (e.g. fischerandom) every game is
of that variant (its PGN says so) and from the Chess960 start position --frc-position if
given; with --opponent-uci the opponent is that UCI engine through polyglot (Stockfish: it
plays fischerandom, Fairy-Max does not), at most --opponent-elo strong; with --no-material-draws xboard leaves the end of
games without mating material to the engines' claims, which it checks.

Usage: xboard_game.py --engine PROGRAM --out DIR [--ponder] [--engine-color white|black]
       [--tc T] [--mps N | --inc S | --st N] [--max-moves N] [--games N] [--fen FEN]
       [--first-move SAN] [--result R] [--comment REGEX] [--no-material-draws] [--uci]
       [--variant V [--frc-position N]] [--opponent-uci PROGRAM [--opponent-elo N]]
       [--engine-options "NAME=VALUE,..."] [--max-depth N] [--xboard-args ARGS]
       [--per-start [--every-start REGEX]... [--never REGEX]...] [--check-only]
Exit status 0 when every check holds; the failures are listed otherwise.
"""

import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ST_SLACK_MS = 500
MATCH = os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts", "xboard-match")
RESULTS = ("1-0", "0-1", "1/2-1/2")

# Lines of xboard itself or of our engine ("first") that mean the game went wrong.
BAD_LOG = re.compile(r"illegal move|unknown command|forfeit|false (win|draw|illegal-move) claim|"
                     r"exited unexpectedly|tellusererror", re.I)
BAD_COMMENT = re.compile(r"illegal|forfeit|false|exit|abort|disconnect", re.I)
# The opponent refusing a move of ours (xboard's own lines about its moves are BAD_LOG's). An
# error about another word (Fairy-Max answers xboard's "computer" with one) is no refusal.
OPPONENT_REFUSED = re.compile(
    r"^\d+ <second\s*: *(Illegal move|Error \([^)]*\): *([a-h][1-8][a-h][1-8][qrbnk]?|O-O(-O)?)\s*$)", re.I)
PONDER_LINE = re.compile(r"^\d+ <first\s*: +\d+ +-?\d+ +\d+ +\d+ +\(")
THINKING_LINE = re.compile(r"^\d+ <first\s*: +(\d+) +-?\d+ +\d+ +\d+ ")


def read_pgn(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    games = []
    for chunk in re.split(r"\n(?=\[Event )", text.strip()):
        if chunk.strip():
            tags = dict(re.findall(r'^\[(\w+) "(.*)"\]$', chunk, re.M))
            body = re.sub(r"^\[.*\]$", "", chunk, flags=re.M).strip()
            games.append((tags, body))
    return games


def check_game(tags, body, first_move=None, want_result=None, comment_re=None, ours_prefix="Quandrel",
               variant=None):
    problems = []
    if variant and tags.get("Variant") != variant:
        problems.append(f"Variant tag {tags.get('Variant')!r} instead of {variant!r}")
    white, black = tags.get("White", ""), tags.get("Black", "")
    if white.startswith(ours_prefix) == black.startswith(ours_prefix):
        return [f"cannot tell which side is ours: White {white!r}, Black {black!r}"]
    ours = "White" if white.startswith(ours_prefix) else "Black"
    result = tags.get("Result")
    if result not in RESULTS:
        problems.append(f"Result tag {result!r} is no finished game")
    m = re.search(r"(?:\{([^}]*)\}\s*)?(1-0|0-1|1/2-1/2|\*)\s*$", body)
    if not m:
        return problems + ["the movetext does not end with a result"]
    comment, end = m.group(1) or "", m.group(2)
    if end != result:
        problems.append(f"movetext ends with {end!r} but the Result tag is {result!r}")
    if BAD_COMMENT.search(comment):
        problems.append(f"result comment {{{comment}}}")
    if want_result and result != want_result:
        problems.append(f"result {result!r} instead of {want_result!r}")
    if comment_re and not re.fullmatch(comment_re, comment):
        problems.append(f"result comment {{{comment}}} does not match {comment_re!r}")
    if re.search(r"wins on time", comment):
        winner = comment.split()[0]
        if winner != ours:
            problems.append(f"our engine ({ours}) lost on time: {{{comment}}}")
    moves = re.findall(r"(?<![\w.])(?:[KQRBN]?[a-h]?[1-8]?x?[a-h][1-8](?:=[QRBN])?|O-O(?:-O)?)[+#]?",
                       re.sub(r"\{[^}]*\}", "", body))
    plies = len(moves)
    if first_move and (not moves or moves[0] != first_move):
        problems.append(f"the game opened with {moves[0] if moves else None!r}, not {first_move!r}")
    # From a set-up position (FEN tag) the opponent, moving first, may end the game at once.
    fen = tags.get("FEN", "").split()
    first = "Black" if fen[1:2] == ["b"] else "White"
    if plies < (1 if ours == first else 0 if fen else 2):
        problems.append(f"our engine made no move ({plies} plies)")
    return problems


def check_log(path, ponder, uci=False, max_depth=None):
    problems = []
    mode, pondered = None, False
    depths = []
    for line in open(path, encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        if OPPONENT_REFUSED.match(line):
            problems.append("log: " + line)
        if "<second" in line or ">second" in line:
            continue
        m = re.search(r">first\s*: (hard|easy)$", line)
        if m:
            mode = m.group(1)
        if PONDER_LINE.match(line):
            pondered = True
        m = THINKING_LINE.match(line)
        if m:
            depths.append(int(m.group(1)))
        if BAD_LOG.search(line):
            problems.append("log: " + line)
    if mode != ("hard" if ponder else "easy"):
        problems.append(f"pondering {'on' if ponder else 'off'}, but xboard's last word was {mode}")
    # Through polyglot the ponder searches are told in the UCI exchange (check_uci_log).
    if ponder != pondered and not uci:
        problems.append(f"pondering {'on' if ponder else 'off'}, but the engine pondered: {pondered}")
    if max_depth is not None:
        if not depths:
            problems.append("log: no thinking line of our engine")
        elif max(depths) > max_depth:
            problems.append(f"log: a thinking line of depth {max(depths)}, deeper than {max_depth}")
    return problems


FIRST_LINE = re.compile(r"^\d+ ([<>])first\s*: ?(.*)$")


def check_starts(path, engine_options, every, never, games):
    """The checks of --per-start (see the module's text)."""
    starts = []
    for line in open(path, encoding="utf-8", errors="replace"):
        m = FIRST_LINE.match(line.rstrip("\n"))
        if not m:
            continue
        direction, text = m.group(1), m.group(2).strip()
        if direction == ">" and text == "xboard":
            starts.append([])
        if starts:
            starts[-1].append((direction, text))
    problems = []
    # xboard loads the engine once before the match, then once for every game.
    if len(starts) < games + 1:
        problems.append(f"log: {len(starts)} starts of our engine for {games} games")
    wanted = dict(o.split("=", 1) for o in engine_options.split(",")) if engine_options else {}
    for n, lines in enumerate(starts, 1):
        sent = [t[len("option "):].split("=", 1) for d, t in lines if d == ">" and t.startswith("option ")]
        names = [name for name, _ in sent]
        doubled = sorted({name for name in names if names.count(name) > 1})
        if doubled:
            problems.append(f"start {n}: xboard sent the options {doubled} more than once")
        last = dict((name, value) for name, value in sent)
        for name, value in wanted.items():
            if name in last and last[name] != value:
                problems.append(f"start {n}: xboard's last option {name}={last[name]}, not {value}")
        ours = [t for d, t in lines if d == "<"]
        # The load before the match ends at once: xboard reads no answer to its last lines.
        for pattern in every if n > len(starts) - games else []:
            if not any(re.search(pattern, t) for t in ours):
                problems.append(f"start {n}: no line of our engine matches {pattern!r}")
        for pattern in never:
            problems += [f"start {n}: {t!r}" for t in ours if re.search(pattern, t)]
    return problems


UCI_LINE = re.compile(r"^\d+\.\d+ (Adapter->Engine|Engine->Adapter): (.*)$")


def check_uci_log(path, ponder):
    """The UCI exchange polyglot logged: exactly one bestmove for every go, no info string (the
    engine's word for a command it refused) but the one that names a book move, and go ponder
    exactly when pondering is on."""
    problems = []
    gos = bestmoves = ponders = 0
    stopped = False  # a stop was sent since the last go
    for line in open(path, encoding="utf-8", errors="replace"):
        m = UCI_LINE.match(line.rstrip("\n"))
        if not m:
            continue
        direction, text = m.groups()
        if direction == "Adapter->Engine" and text == "stop":
            stopped = True
        if direction == "Adapter->Engine" and text.startswith("go"):
            # A new search may follow a stop at once (a ponder miss); its answer comes later.
            if bestmoves != gos and not (stopped and bestmoves == gos - 1):
                problems.append(f"polyglot log: {text!r} before the bestmove of the go before it")
            gos += 1
            stopped = False
            ponders += " ponder" in text
        elif direction == "Engine->Adapter" and text.startswith("bestmove"):
            bestmoves += 1
            if bestmoves > gos:
                problems.append(f"polyglot log: {text!r} without a go")
        elif (direction == "Engine->Adapter" and text.startswith("info string")
              and not text.startswith("info string book move ")):
            problems.append("polyglot log: " + text)
    if gos == 0 or abs(gos - bestmoves) > 1:
        problems.append(f"polyglot log: {gos} go commands and {bestmoves} bestmoves")
    if ponder != (ponders > 0):
        problems.append(f"pondering {'on' if ponder else 'off'}, but {ponders} go ponder commands")
    return problems


def main(argv):
    p = argparse.ArgumentParser()
    p.add_argument("--engine", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--ponder", action="store_true")
    p.add_argument("--engine-color", default="white", choices=["white", "black"])
    p.add_argument("--tc", default="0:20")
    p.add_argument("--mps", default="40")
    p.add_argument("--inc", default=None, help="increment in seconds instead of --mps")
    p.add_argument("--st", default=None, help="fixed seconds per move instead of a time control")
    p.add_argument("--max-moves", default="60")
    p.add_argument("--games", type=int, default=1)
    p.add_argument("--fen", default=None, help="the start position of every game")
    p.add_argument("--first-move", default=None)
    p.add_argument("--result", default=None, choices=RESULTS, help="every game's result")
    p.add_argument("--comment", default=None, help="pattern of every game's result comment")
    p.add_argument("--no-material-draws", action="store_true")
    p.add_argument("--uci", action="store_true", help="our engine speaks UCI, through polyglot")
    p.add_argument("--variant", default=None, help="the variant of every game (xboard's -variant)")
    p.add_argument("--frc-position", default=None, help="the Chess960 start position's number (0-959)")
    p.add_argument("--opponent-uci", default=None, help="the opponent: this UCI engine through polyglot")
    p.add_argument("--opponent-elo", default=None, help="the UCI opponent's strength limit")
    p.add_argument("--engine-options", default=None, help="options as xboard's settings dialog sets them")
    p.add_argument("--max-depth", type=int, default=None, help="no thinking line of ours goes deeper")
    p.add_argument("--xboard-args", default=None, help="more arguments for xboard (shell quoting)")
    p.add_argument("--per-start", action="store_true", help="the checks of every start of our engine")
    p.add_argument("--every-start", action="append", default=[], help="a line of ours in every start")
    p.add_argument("--never", action="append", default=[], help="no line of ours matches")
    p.add_argument("--check-only", action="store_true", help="check an earlier run in --out")
    a = p.parse_args(argv)

    if not a.check_only:
        cmd = [sys.executable, MATCH, "--games", str(a.games), "--engine", a.engine, "--out", a.out,
               "--tc", a.tc, "--mps", a.mps, "--max-moves", a.max_moves, "--engine-color", a.engine_color,
               "--time-report"]
        if a.inc is not None:
            cmd += ["--inc", a.inc]
        if a.st is not None:
            cmd += ["--st", a.st]
        if a.ponder:
            cmd.append("--ponder")
        if a.uci:
            cmd.append("--uci")
        if a.engine_options:
            cmd += ["--engine-options", a.engine_options]
        if a.xboard_args:
            cmd += ["--xboard-args", a.xboard_args]
        if a.fen:
            os.makedirs(a.out, exist_ok=True)
            start = os.path.join(a.out, "start.fen")
            with open(start, "w") as f:
                f.write(a.fen + "\n")
            cmd += ["--position-file", start]
        if a.no_material_draws:
            cmd.append("--no-material-draws")
        for flag, value in (("--variant", a.variant), ("--frc-position", a.frc_position),
                            ("--opponent-uci", a.opponent_uci), ("--opponent-elo", a.opponent_elo)):
            if value is not None:
                cmd += [flag, value]
        rc = subprocess.call(cmd)
        if rc != 0:
            print(f"FAIL: xboard-match ended with status {rc}")
            return 1

    problems = []
    pgn, log = os.path.join(a.out, "games.pgn"), os.path.join(a.out, "xboard-debug.log")
    games = read_pgn(pgn) if os.path.exists(pgn) else []
    if len(games) != a.games:
        problems.append(f"{pgn}: {len(games)} games instead of {a.games}")
    for tags, body in games:
        problems += check_game(tags, body, a.first_move, a.result, a.comment, variant=a.variant)
    if os.path.exists(log):
        problems += check_log(log, a.ponder, a.uci, a.max_depth)
        if a.per_start:
            problems += check_starts(log, a.engine_options, a.every_start, a.never, a.games)
    else:
        problems.append(f"{log} is missing")
    uci_log = os.path.join(a.out, "polyglot.log")
    if a.uci:
        if os.path.exists(uci_log):
            problems += check_uci_log(uci_log, a.ponder)
        else:
            problems.append(f"{uci_log} is missing")
    times = os.path.join(a.out, "times.txt")
    if a.st is not None and os.path.exists(times):
        used = [int(m.group(1)) for m in re.finditer(r"^ *\d+ +-?\d+ +\d+ +\d+ +(\d+)", open(times).read(), re.M)]
        print(f"st {a.st}: {len(used)} moves, longest {max(used, default=0)} ms")
        limit = int(a.st) * 1000 + ST_SLACK_MS
        if not used:
            problems.append(f"{times} lists no move")
        elif max(used) > limit:
            problems.append(f"a move took {max(used)} ms with st {a.st}")
    for problem in problems:
        print("FAIL:", problem)
    if not problems:
        for tags, _ in games:
            print("ok:", tags.get("White"), "-", tags.get("Black"), tags.get("Result"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
