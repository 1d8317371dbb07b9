#!/usr/bin/env python3
"""Uses Quandrel in xboard's analysis mode as a user would, and checks xboard's debug log.

xboard starts on a virtual X display (xvfb-run -a) in analysis mode (-mode Analysis) with a
position loaded (-loadPositionFile); xdotool then types moves into the board window (xboard's
move type-in), takes moves back (Alt+Left, which sends undo), leaves analysis mode (Ctrl+E,
Edit Game, which sends exit) and quits xboard (Ctrl+Q). After every step the driver waits
until the engine shows thinking lines for the new position.

Checks on the debug log (every line between xboard and the engine):
- xboard sent the position, analyze, each typed move, each undo, exit and quit;
- the engine analysed every position it was given while analysing (a thinking line after
  analyze and after each command that changed the position, before the next one) and
  answered xboard's periodic "." with stat01;
- the engine never announced or played a move, and neither side reports an illegal move,
  an extra move to undo, an unknown command or a crash.

With --multipv N xboard is started with -firstOptions MultiPV=N (what it sends when the user sets
the option in the engine settings dialog), and the log must further show xboard accepting every
option the engine announces (and smp, memory, exclude), sending option MultiPV=N, and the
analysis writing N thinking lines of distinct first moves for every finished depth.

Usage: xboard_analysis.py --engine PROGRAM --out DIR [--multipv N]
Exit status 0 when every check holds; the failures are listed otherwise.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import time

XBOARD = "/usr/games/xboard"
# A position with castling rights both ways, from which the user plays white's O-O.
POSITION = "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"
# What the user types, and the command xboard then sends to the engine.
MOVES = [("O-O", "e1g1"), ("Nf6", "g8f6"), ("d3", "d2d3")]
UNDOS = 2
STEP_TIMEOUT = 20.0

LOG_LINE = re.compile(r"^(\d+) ([<>])first\s*: ?(.*)$")
THINKING = re.compile(r"^\s*\d+\s+-?\d+\s+\d+\s+\d+\s+[a-h][1-8][a-h][1-8]")
STATUS = re.compile(r"^stat01: \d+ \d+ \d+ \d+ \d+( [a-h][1-8][a-h][1-8][nbrq]?)?$")
ANNOUNCEMENT = re.compile(r"^(\d+\. \.\.\. |move )")
BAD = re.compile(r"illegal move|undoing extra move|unknown command|exited unexpectedly|"
                 r"tellusererror|error", re.I)


def read_log(path):
    """(direction, text) of every line between xboard and the engine, and every other line."""
    exchange, other = [], []
    if not os.path.exists(path):
        return exchange, other
    for raw in open(path, encoding="utf-8", errors="replace"):
        line = raw.rstrip("\n")
        m = LOG_LINE.match(line)
        if m:
            exchange.append((m.group(2), m.group(3).strip()))
        else:
            other.append(line)
    return exchange, other


def thinking_since(path, command):
    """True when the engine wrote a thinking line after the last time xboard sent command."""
    exchange, _ = read_log(path)
    last = max((i for i, (d, t) in enumerate(exchange) if d == ">" and t == command), default=None)
    return last is not None and any(d == "<" and THINKING.match(t) for d, t in exchange[last + 1:])


def wait_until(predicate, timeout=STEP_TIMEOUT):
    end = time.time() + timeout
    while time.time() < end:
        if predicate():
            return True
        time.sleep(0.2)
    return False


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=30)


def drive(out, engine, multipv=1):
    """Runs inside xvfb-run: starts xboard and plays the user's part."""
    log = os.path.join(out, "xboard-debug.log")
    fen = os.path.join(out, "position.fen")
    with open(fen, "w") as f:
        f.write(POSITION + "\n")
    env = dict(os.environ, HOME=os.path.join(out, "home"))
    os.makedirs(env["HOME"], exist_ok=True)
    cmd = [XBOARD, "-fcp", os.path.abspath(engine), "-fd", out, "-mode", "Analysis",
           "-loadPositionFile", fen, "-debugMode", "true", "-nameOfDebugFile", log,
           "-popupExitMessage", "false", "-saveSettingsOnExit", "false", "-animateMoving", "false"]
    if multipv > 1:
        cmd += ["-firstOptions", f"MultiPV={multipv}"]
    problems = []
    with open(os.path.join(out, "xboard.out"), "w") as xout:
        xb = subprocess.Popen(cmd, stdout=xout, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                              env=env, start_new_session=True)
    try:
        if not wait_until(lambda: thinking_since(log, "analyze")):
            return ["the engine showed no analysis after analyze"]
        # The board window is the first one xboard maps; there is no window manager, so
        # the keys go to it by focus.
        found = xdotool("search", "--sync", "--onlyvisible", "--pid", str(xb.pid))
        windows = found.stdout.split()
        if not windows:
            return ["xboard's board window was not found"]
        board = windows[0]

        def focus():
            xdotool("windowfocus", "--sync", board)

        def key(*keys):
            focus()
            xdotool("key", "--delay", "100", *keys)

        for typed, sent in MOVES:
            focus()
            xdotool("type", "--delay", "100", typed)
            key("Return")
            if not wait_until(lambda: thinking_since(log, sent)):
                problems.append(f"no analysis after the move {typed} ({sent})")
        # Alt+Left takes one move back. Once, at a load of 80 on 15 cores, xboard took it for
        # Alt+Home, its "to start" (exit, force, an undo for each move, analyze): keys are
        # pressed until UNDOS undos have been sent, however many each press gave.
        def undos():
            return sum(1 for d, t in read_log(log)[0] if d == ">" and t == "undo")

        while undos() < UNDOS:
            before = undos()
            key("alt+Left")
            if not wait_until(lambda: undos() > before):
                problems.append("xboard sent no undo for Alt+Left")
                break
            if not wait_until(lambda: thinking_since(log, "undo")):
                problems.append("no analysis after undo")
        # Let xboard ask for the status at least once more, then leave analysis mode and quit.
        time.sleep(2.5)
        key("ctrl+e")
        if not wait_until(lambda: any(d == ">" and t == "exit" for d, t in read_log(log)[0])):
            problems.append("xboard sent no exit for Edit Game")
        key("ctrl+q")
        try:
            xb.wait(timeout=STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            problems.append("xboard did not quit")
    finally:
        if xb.poll() is None:
            for sig in (signal.SIGTERM, signal.SIGKILL):
                try:
                    os.killpg(xb.pid, sig)
                    xb.wait(timeout=5)
                    break
                except (ProcessLookupError, subprocess.TimeoutExpired):
                    pass
    return problems


def check_options(exchange, multipv):
    """The options announced and accepted, and N lines per finished depth of the first analysis."""
    problems = []
    announced = [t for d, t in exchange if d == "<" and t.startswith("feature option=")]
    options = re.findall(r'option="([^"]+)"', " ".join(announced))
    names = [o.split(" -")[0] for o in options]
    if sorted(names) != sorted(["Threads", "Hash", "MultiPV", "OwnBook", "Book File", "Search", "Eval File", "Limit Strength", "Elo"]):
        problems.append(f"the engine announced the options {names!r}")
    accepted = [t for d, t in exchange if d == ">" and t.startswith("accepted ")]
    if accepted.count("accepted option") != len(options):
        problems.append(f"xboard accepted {accepted.count('accepted option')} of {len(options)} options")
    for feature in ("smp", "memory", "exclude"):
        if "accepted " + feature not in accepted:
            problems.append(f"xboard did not accept {feature}")
    if not any(d == ">" and t == f"option MultiPV={multipv}" for d, t in exchange):
        problems.append(f"xboard did not send option MultiPV={multipv}")
    start = next((i for i, (d, t) in enumerate(exchange) if d == ">" and t == "analyze"), None)
    end = next((i for i, (d, t) in enumerate(exchange) if d == ">" and t == MOVES[0][1]), len(exchange))
    if start is None:
        return problems + ["no analyze"]
    depths = {}
    for d, t in exchange[start:end]:
        if d == "<" and THINKING.match(t):
            fields = t.split()
            depths.setdefault(int(fields[0]), []).append(fields[4])
    finished = sorted(depths)[:-1]
    if not finished:
        problems.append("the first analysis finished no depth")
    for depth in finished:
        if len(depths[depth]) != multipv or len(set(depths[depth])) != multipv:
            problems.append(f"depth {depth}: lines with first moves {depths[depth]!r}, not {multipv} distinct ones")
    return problems


def check_log(path, multipv=1):
    exchange, other = read_log(path)
    problems = check_options(exchange, multipv) if multipv > 1 else []
    sent = [t for d, t in exchange if d == ">"]
    expected = ["setboard " + " ".join(POSITION.split()[:5]), "analyze"] + [s for _, s in MOVES] + \
               ["undo"] * UNDOS + ["exit", "quit"]
    wanted = iter(sent)
    for command in expected:
        if not any(t == command or (command.startswith("setboard") and t.startswith(command)) for t in wanted):
            problems.append(f"xboard did not send {command!r} (in this order)")
            break
    # The position changes with setboard, each move and each undo. Each position of the
    # analysis (from analyze to exit) must be analysed before the next command that changes the
    # position, starts or ends the analysis: the one analyze starts with, and each that
    # follows a change made while analysing.
    moves = {s for _, s in MOVES}
    events = [i for i, (d, t) in enumerate(exchange)
              if d == ">" and (t.startswith("setboard") or t in {"undo", "analyze", "exit"} or t in moves)]
    analysing = False
    for n, i in enumerate(events):
        command = exchange[i][1]
        if command in ("analyze", "exit"):
            analysing = command == "analyze"
            if not analysing:
                continue
        elif not analysing:
            continue
        end = events[n + 1] if n + 1 < len(events) else len(exchange)
        if not any(d == "<" and THINKING.match(t) for d, t in exchange[i:end]):
            problems.append(f"no thinking line after {command!r}")
    if sent.count(".") == 0:
        problems.append("xboard never asked for the status (.)")
    elif not any(d == "<" and STATUS.match(t) for d, t in exchange):
        problems.append("no stat01 line in answer to .")
    for d, t in exchange:
        if d == "<" and ANNOUNCEMENT.match(t):
            problems.append(f"the engine announced a move: {t!r}")
        if BAD.search(t):
            problems.append(f"log: {d}first: {t}")
    for line in other:
        if BAD.search(line):
            problems.append(f"log: {line}")
    return problems


def main(argv):
    p = argparse.ArgumentParser()
    p.add_argument("--engine", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--multipv", type=int, default=1)
    p.add_argument("--drive", action="store_true", help=argparse.SUPPRESS)
    a = p.parse_args(argv)
    out = os.path.abspath(a.out)

    if a.drive:
        problems = drive(out, a.engine, a.multipv)
        with open(os.path.join(out, "drive.txt"), "w") as f:
            f.write("".join(p + "\n" for p in problems))
        return 0

    for prog in (XBOARD, shutil.which("xvfb-run"), shutil.which("xdotool")):
        if not prog or not os.path.exists(prog):
            print("FAIL: xboard, xvfb-run and xdotool are needed (scripts/install-deps installs them)")
            return 1
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(out)
    # The server repeats no key for 30 s: a loaded machine may hold xdotool between a key's
    # press and its release past the usual 660 ms, and Alt+Left would then go back a move for
    # each repeat.
    rc = subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -ardelay 30000",
                          "-e", os.path.join(out, "xvfb.err"), sys.executable,
                          os.path.abspath(__file__), "--drive", "--engine", a.engine, "--out", out,
                          "--multipv", str(a.multipv)],
                         timeout=180)
    drive_file = os.path.join(out, "drive.txt")
    problems = [] if rc == 0 else [f"the xboard session ended with status {rc}"]
    if os.path.exists(drive_file):
        problems += open(drive_file).read().splitlines()
    else:
        problems.append("the xboard session did not run (see xvfb.err)")
    problems += check_log(os.path.join(out, "xboard-debug.log"), a.multipv)
    for problem in problems:
        print("FAIL:", problem)
    if not problems:
        print("ok: analysis in xboard, log", os.path.join(out, "xboard-debug.log"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
