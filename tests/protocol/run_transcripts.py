#!/usr/bin/env python3
"""Drives a Quandrel engine program through pipes along a transcript and checks its answers.

Usage:
  run_transcripts.py [options] PROGRAM TRANSCRIPT...
  run_transcripts.py --compare --program PROGRAM[,runs=N][,flavour=F][,simd=K]... TRANSCRIPT...
  run_transcripts.py --init-wine                      (creates the private wine prefix)

Every session runs in a fresh temporary working directory, so the engine finds no opening
book there unless the transcript writes one. A program whose name ends in ".exe" is the
Windows build and runs under wine with a private prefix (--wineprefix or $QUANDREL_WINEPREFIX);
any other program is a Linux build, or with --flavour linux-thread the native engine that
reads its input on a reader thread.

Transcript format: one step per line; blank lines and lines starting with "#" are ignored.
A step is "KEYWORD: TEXT" or a bare keyword. A keyword may carry a build tag, as in
"expect-win:", and then applies only to builds with that tag:
  win    the Windows build             linux  the Linux builds (with or without reader thread)
  eol    builds whose input lines keep their line end (Linux builds without reader thread)
  noeol  builds that read input on a reader thread (lines without line end)
Where the Windows build answers differently, a transcript gives both answers, e.g.
"expect-linux: Error (no legal move here): exclude O-O" next to
"expect-win: UNKNOWN COMMAND: exclude O-O".

  args: ARGS           starts a new session (program process) with these arguments (shell
                       quoting); steps before the first args: run in a session without arguments
  file: NAME TEXT      appends the line TEXT to file NAME in the session's working directory
                       (written before the program starts; give file steps before the sends)
  send: TEXT           writes TEXT and a line end to standard input (sends in a row go in one write)
  expect: TEXT         the next line on standard output is exactly TEXT
  match: REGEX         the next line on standard output matches REGEX (whole line); named groups
                       become variables
  stderr: TEXT         the next line on standard error is exactly TEXT
  thinking: OPTS       the next line is a thinking line in the build's format; OPTS (all optional):
                       depth=N mindepth=N maxdepth=N ponder noponder ponder=VAR pv=REGEX
  thinking*: OPTS      thinking lines that meet OPTS, as many as come before the first line that
                       does not (which the next step reads); OPTS also take count=N, mincount=N,
                       maxcount=N (how many), from=N (depths N, N+1, ... in a row) and to=N
                       (the step ends with the line of depth N, without waiting for another:
                       for a search that then waits for input) and lines=N (N lines per depth,
                       best first: distinct first moves, scores not rising; from and to count
                       depths, and "move: N pv" looks at the best line of the last depth)
  move: N [VAR] [pv]   the move announcement "N. ... e2e4"; VAR stores the move; "pv" requires the
                       first move of the last thinking line
  kibitz: [book] [final]  an empty line, then the kibitz line; "book": W 0 and all counts 0;
                       "final": W and Nodes + QNodes equal the last thinking line's score and count
  info*: OPTS          UCI info lines ("info depth D seldepth S [multipv K] score cp X|mate N nodes N
                       nps N time T hashfull H pv ..."), as many as come before the first other line
                       (the progress lines "info depth D currmove M currmovenumber K" and "info
                       nodes N nps N time T hashfull H" among them are passed over);
                       OPTS: count=N, mincount=N, maxcount=N, to=N (the step ends with the line
                       of depth N), pv=REGEX (every line's PV matches), mate=N (the last line's
                       score is "mate N"), maxnodes=N (no line counts more nodes), save=NAME
                       (keeps the lines without their time and nps),
                       same=NAME (they equal the lines kept under NAME), multipv=N (every depth
                       has the lines multipv 1 to N, with distinct first moves and scores not
                       rising; "bestmove: pv" then looks at the last depth's multipv 1 line)
  bestmove: OPTS       the line "bestmove M [ponder P]"; OPTS: pv (M is the first move of the last
                       info line), ponder (P is its second move), noponder, none (M is 0000),
                       var=NAME (stores M), line=NAME (stores the whole line)
  sync                 sends an unknown command and expects its answer (and on eol builds the empty
                       line after it) as the next output; so the engine wrote nothing before it
                       (nor on standard error). Use it only while the engine is idle.
  close                closes standard input
  exit: [CODE]         closes standard input, waits for the end (status CODE, default 0) and
                       checks that no output is left unread; every session ends with "exit: 0"
                       implicitly when it has no exit step
  timeout: SECONDS     the time-out of every later step (default 30, times $QUANDREL_TIMEOUT_SCALE)
  repeat N ... end     repeats the steps between N times; ${i} is the round, 0 to N-1

Texts may use ${VAR} (a captured variable, ${i}, or ${bench4} and ${bench8}, the bench
signature's node counts at depths 4 and 8), ${TEXT*N} (TEXT N times), ${byte:HH} (the
character of code HH, in hexadecimal) and ${other:VAR:a:b:...} (the first of a, b, ... that
differs from the value of VAR).

Thinking lines, kibitz lines and move announcements are recorded without their time fields;
--compare runs the transcripts against each --program (runs=N times; simd=K runs it with the
network kernels K, through QUANDREL_SIMD) and requires
the same records from all of them. A ThreadSanitizer report on standard error fails any run.
"""

import argparse
import collections
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import programs  # noqa: E402

DEFAULT_TIMEOUT = 30.0
TIME_SCALE = float(os.environ.get("QUANDREL_TIMEOUT_SCALE", "1"))
WINE_NOISE = programs.WINE_NOISE
MOVE = r"[a-h][1-8][a-h][1-8][nbrq]?"
PV_RE = re.compile(r"(?:\((?P<ponder>%s)\) )?(?P<moves>(?:%s )+)" % (MOVE, MOVE))
KIBITZ_RE = re.compile(
    r"kibitz W: (?P<w>-?\d+) Nodes: (?P<nodes>\d+) QNodes: (?P<qnodes>\d+) "
    r"Evals: (?P<evals>-?\d+) cs: (?P<cs>-?\d+) knps: (?P<knps>\d+)"
)
TAGS = {
    "linux": {"linux", "eol"},
    "linux-thread": {"linux", "noeol"},
    "win": {"win", "noeol"},
}
KNOWN_TAGS = {"linux", "win", "eol", "noeol"}
UCI_INFO_RE = re.compile(
    r"info depth (?P<depth>\d+) seldepth (?P<seldepth>\d+)(?: multipv (?P<multipv>\d+))? "
    r"score (?P<score>cp -?\d+|mate -?\d+) "
    r"nodes (?P<nodes>\d+) nps (?P<nps>\d+) time (?P<time>\d+) hashfull (?P<hashfull>\d+) "
    r"pv (?P<pv>%s(?: %s)*)" % (MOVE, MOVE)
)
UCI_PROGRESS_RE = re.compile(
    r"info (?:depth \d+ currmove %s currmovenumber [1-9]\d*|nodes \d+ nps \d+ time \d+ hashfull \d+)" % MOVE)
BESTMOVE_RE = re.compile(r"bestmove (?P<move>%s|0000)(?: ponder (?P<ponder>%s))?" % (MOVE, MOVE))


class TranscriptError(Exception):
    pass


def after_text(line):
    """What follows a run of lines in a failure message: the next line, or that none came."""
    return "; the next line is %r" % line if line is not None else "; no line after it"


def uci_score_value(score):
    """A UCI score as a number that orders as the scores do (mates beyond any centipawns)."""
    kind, value = score.split()
    value = int(value)
    if kind == "cp":
        return value
    return 10 ** 6 - value if value > 0 else -(10 ** 6) - value


def xboard_score_value(score):
    """A thinking line's score as the engine's own (xboard's mate form 100000 + N and -100000 - N
    back to the distance in plies from the mate score 32000), as its kibitz line shows it."""
    if score >= 100000:
        return 32000 - (2 * (score - 100000) - 1)
    if score <= -100000:
        return -(32000 - 2 * (-100000 - score))
    return score


def check_line_groups(lines, per_depth, what):
    """lines: (depth, score value, first move) in order; every depth has per_depth of them, best
    first with distinct first moves."""
    for start in range(0, len(lines), per_depth):
        group = lines[start:start + per_depth]
        if len(group) != per_depth or len({d for d, _, _ in group}) != 1:
            raise TranscriptError("%s lines %r: not %d lines of one depth" % (what, group, per_depth))
        if len({m for _, _, m in group}) != per_depth:
            raise TranscriptError("%s lines %r: first moves not distinct" % (what, group))
        if any(group[k][1] < group[k + 1][1] for k in range(per_depth - 1)):
            raise TranscriptError("%s lines %r: a score rises" % (what, group))


def check_line_count(n, kind, opts, line):
    """The count, mincount and maxcount options of a run of n lines of a kind."""
    if "count" in opts and n != int(opts["count"]):
        raise TranscriptError("%d %s lines, expected %s%s" % (n, kind, opts["count"], after_text(line)))
    if "mincount" in opts and n < int(opts["mincount"]):
        raise TranscriptError("%d %s lines, expected at least %s%s" % (n, kind, opts["mincount"], after_text(line)))
    if "maxcount" in opts and n > int(opts["maxcount"]):
        raise TranscriptError("%d %s lines, expected at most %s%s" % (n, kind, opts["maxcount"], after_text(line)))


class Step:
    def __init__(self, kind, tag, text, where):
        self.kind, self.tag, self.text, self.where = kind, tag, text, where


def parse_transcript(path):
    """Returns the list of sessions; each session is (args_text, steps, where)."""
    with open(path, encoding="utf-8") as f:
        raw = f.read().split("\n")
    steps = []
    for n, line in enumerate(raw, 1):
        where = "%s:%d" % (os.path.basename(path), n)
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        m = re.match(r"^(?P<kw>[a-z]+\*?)(?:-(?P<tag>[a-z]+))?(?::(?: ?)(?P<text>.*))?$", line)
        bare = re.match(r"^(repeat) (\d+)$", line)
        if bare:
            steps.append(Step("repeat", None, bare.group(2), where))
            continue
        if not m:
            raise TranscriptError("%s: cannot read step %r" % (where, line))
        kind, tag, text = m.group("kw"), m.group("tag"), m.group("text")
        if tag and tag not in KNOWN_TAGS:
            raise TranscriptError("%s: unknown build tag %r" % (where, tag))
        known = {"args", "file", "send", "expect", "match", "stderr", "thinking", "thinking*",
                 "move", "kibitz", "sync", "close", "exit", "timeout", "end", "info*", "bestmove"}
        if kind not in known:
            raise TranscriptError("%s: unknown step %r" % (where, kind))
        steps.append(Step(kind, tag, text if text is not None else "", where))
    # Expand repeat blocks (they may nest).
    def expand(items, pos, stop_at_end):
        out = []
        while pos < len(items):
            s = items[pos]
            if s.kind == "end":
                if not stop_at_end:
                    raise TranscriptError("%s: end without repeat" % s.where)
                return out, pos + 1
            if s.kind == "repeat":
                body, pos = expand(items, pos + 1, True)
                for i in range(int(s.text)):
                    for b in body:
                        out.append(Step(b.kind, b.tag, b.text.replace("${i}", str(i)), b.where))
                continue
            out.append(s)
            pos += 1
        if stop_at_end:
            raise TranscriptError("repeat without end")
        return out, pos

    flat, _ = expand(steps, 0, False)
    sessions = []
    current = ("", [], os.path.basename(path))
    for s in flat:
        if s.kind == "args":
            if current[1] or sessions or current[0]:
                sessions.append(current)
            current = (s.text, [], s.where)
        else:
            current[1].append(s)
    sessions.append(current)
    return [x for x in sessions if x[1] or x[0]]


class Stream:
    """Collects the lines a pipe delivers, on a thread of its own."""

    def __init__(self, pipe, strip_cr, on_line):
        self.lines = collections.deque()
        self.eof = False
        self.cond = threading.Condition()
        self.strip_cr = strip_cr
        self.on_line = on_line
        self.thread = threading.Thread(target=self._run, args=(pipe,), daemon=True)
        self.thread.start()

    def _run(self, pipe):
        buf = b""
        while True:
            chunk = pipe.read1(65536)
            if not chunk:
                break
            buf += chunk
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                self._put(line)
        if buf:
            self._put(buf)
        with self.cond:
            self.eof = True
            self.cond.notify_all()

    def _put(self, raw):
        text = raw.decode("latin-1")
        if self.strip_cr and text.endswith("\r"):
            text = text[:-1]
        text = self.on_line(text)
        if text is None:
            return
        with self.cond:
            self.lines.append(text)
            self.cond.notify_all()

    def peek(self, wait):
        """The next line, without taking it; None at the end of the stream; raises
        TimeoutError when no line comes within wait seconds."""
        with self.cond:
            self.cond.wait_for(lambda: self.lines or self.eof, timeout=wait)
            if self.lines:
                return self.lines[0]
            if self.eof:
                return None
            raise TimeoutError

    def take(self):
        with self.cond:
            return self.lines.popleft()

    def unread(self):
        with self.cond:
            return list(self.lines)

    def rest(self, wait):
        """Every line until the end of the stream."""
        with self.cond:
            self.cond.wait_for(lambda: self.eof, timeout=wait)
            lines = list(self.lines)
            self.lines.clear()
            return lines


def signature_variables():
    """${bench4}, ${bench8}: the bench signature's node counts at those depths."""
    return {"bench%d" % d: str(n) for d, n in programs.bench_signatures().items()}


def substitute(text, variables, where):
    def repl(m):
        body = m.group(1)
        rep = re.fullmatch(r"(.+)\*(\d+)", body)
        if rep:
            return rep.group(1) * int(rep.group(2))
        code = re.fullmatch(r"byte:([0-9a-fA-F]{2})", body)
        if code:
            return chr(int(code.group(1), 16))
        if body.startswith("other:"):
            parts = body.split(":")
            if len(parts) < 4 or parts[1] not in variables:
                raise TranscriptError("%s: cannot evaluate ${%s}" % (where, body))
            for candidate in parts[2:]:
                if candidate != variables[parts[1]]:
                    return candidate
            raise TranscriptError("%s: no candidate differs in ${%s}" % (where, body))
        if body not in variables:
            raise TranscriptError("%s: variable %r is not set" % (where, body))
        return variables[body]

    return re.sub(r"\$\{([^}]*)\}", repl, text)


def parse_opts(text):
    opts = {}
    for word in text.split():
        if "=" in word:
            k, v = word.split("=", 1)
            opts[k] = v
        else:
            opts[word] = True
    return opts


class Session:
    def __init__(self, program, flavour, args, workdir, wineprefix, log):
        self.flavour = flavour
        self.tags = TAGS[flavour]
        self.log = log
        self.variables = signature_variables()
        self.records = []
        self.last_thinking = None
        self.last_info = None
        self.saved_info = {}
        self.sync_count = 0
        self.send_buffer = []
        self.tsan_report = []
        self.wine = programs.is_windows(program)
        try:
            self.proc = programs.popen(program, args, wineprefix, cwd=workdir, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        except OSError as e:
            raise TranscriptError("cannot start %s: %s" % (program, e))
        # The Windows build writes its lines in text mode, ending with a carriage return too.
        self.out = Stream(self.proc.stdout, self.wine, lambda t: self._logged("out", t))
        self.err = Stream(self.proc.stderr, self.wine, self._stderr_line)

    def _logged(self, name, text):
        self.log.append("%s> %s" % (name, text))
        return text

    def _stderr_line(self, text):
        self.log.append("err> %s" % text)
        if "ThreadSanitizer" in text or self.tsan_report:
            self.tsan_report.append(text)
        if self.wine and WINE_NOISE.match(text):
            return None
        return text

    def check_tsan(self):
        if self.tsan_report:
            raise TranscriptError("ThreadSanitizer report:\n  " + "\n  ".join(self.tsan_report[:40]))

    def applies(self, step):
        return step.tag is None or step.tag in self.tags

    def flush(self):
        if self.send_buffer:
            data = "".join(self.send_buffer).encode("latin-1")
            self.send_buffer = []
            try:
                self.proc.stdin.write(data)
                self.proc.stdin.flush()
            except (BrokenPipeError, ValueError):
                raise TranscriptError("the program no longer reads its input")

    def send(self, text):
        self.log.append("in < %s" % text)
        self.send_buffer.append(text + "\n")

    def next_out(self, timeout, what):
        self.flush()
        line = self.wait_line(self.out, timeout)
        if line is None:
            raise TranscriptError("standard output ended; expected %s" % what)
        return line

    def wait_line(self, stream, timeout):
        """The next line of the stream (None at its end), waiting at most timeout seconds."""
        deadline = time.monotonic() + timeout
        while True:
            self.check_tsan()
            try:
                return stream.peek(min(0.2, max(0.0, deadline - time.monotonic())))
            except TimeoutError:
                if time.monotonic() >= deadline:
                    name = "standard output" if stream is self.out else "standard error"
                    raise TranscriptError("nothing on %s within %.1f s" % (name, timeout))

    def parse_thinking(self, line):
        if "win" in self.tags:
            m = re.fullmatch(r"(-?\d+) (-?\d+) (-?\d+) (\d+) (.*)", line)
            fmt = "%d %d %d %d "
        else:
            m = re.fullmatch(r" *(-?\d+) +(-?\d+) +(-?\d+) +(\d+)  (.*)", line)
            fmt = "%2d %5d %6d %9d  "
        if not m:
            return None
        depth, score, cs, count = (int(m.group(k)) for k in range(1, 5))
        prefix = fmt % (depth, score, cs, count)
        if not line.startswith(prefix):
            return None
        pv = PV_RE.fullmatch(line[len(prefix):])
        if not pv:
            return None
        return {"depth": depth, "score": score, "cs": cs, "count": count,
                "ponder": pv.group("ponder"), "moves": pv.group("moves").split()}

    def thinking_ok(self, t, opts):
        if "depth" in opts and t["depth"] != int(opts["depth"]):
            return "depth %d, not %s" % (t["depth"], opts["depth"])
        if "mindepth" in opts and t["depth"] < int(opts["mindepth"]):
            return "depth %d below %s" % (t["depth"], opts["mindepth"])
        if "maxdepth" in opts and t["depth"] > int(opts["maxdepth"]):
            return "depth %d above %s" % (t["depth"], opts["maxdepth"])
        wants_ponder = "ponder" in opts
        if wants_ponder and not t["ponder"]:
            return "no ponder move in parentheses"
        if "noponder" in opts and t["ponder"]:
            return "a ponder move in parentheses"
        if "pv" in opts and not re.search(opts["pv"], " ".join(t["moves"])):
            return "principal variation does not match %r" % opts["pv"]
        return None

    def take_thinking(self, t, opts):
        self.last_thinking = t
        if isinstance(opts.get("ponder"), str):
            self.variables[opts["ponder"]] = t["ponder"]
        self.records.append(("thinking", t["depth"], t["score"], t["count"], t["ponder"],
                             tuple(t["moves"])))

    def run_step(self, step, timeout):
        text = substitute(step.text, self.variables, step.where)
        kind = step.kind
        if kind == "send":
            self.send(text)
        elif kind == "expect":
            line = self.next_out(timeout, repr(text))
            if line != text:
                raise TranscriptError("expected %r, got %r" % (text, line))
            self.out.take()
        elif kind == "match":
            line = self.next_out(timeout, "a line matching %r" % text)
            m = re.fullmatch(text, line)
            if not m:
                raise TranscriptError("expected a line matching %r, got %r" % (text, line))
            self.variables.update({k: v for k, v in m.groupdict().items() if v is not None})
            self.out.take()
        elif kind == "stderr":
            self.flush()
            line = self.wait_line(self.err, timeout)
            if line is None:
                raise TranscriptError("standard error ended; expected %r" % text)
            if line != text:
                raise TranscriptError("expected %r on standard error, got %r" % (text, line))
            self.err.take()
        elif kind == "thinking":
            opts = parse_opts(text)
            line = self.next_out(timeout, "a thinking line")
            t = self.parse_thinking(line)
            if not t:
                raise TranscriptError("expected a thinking line, got %r" % line)
            bad = self.thinking_ok(t, opts)
            if bad:
                raise TranscriptError("thinking line %r: %s" % (line, bad))
            self.take_thinking(t, opts)
            self.out.take()
        elif kind == "thinking*":
            opts = parse_opts(text)
            per_depth = int(opts.get("lines", 1))
            n = 0
            taken = []
            while True:
                self.flush()
                line = self.wait_line(self.out, timeout)
                t = self.parse_thinking(line) if line is not None else None
                if not t or self.thinking_ok(t, opts):
                    break
                if "from" in opts and t["depth"] != int(opts["from"]) + n // per_depth:
                    break
                self.take_thinking(t, opts)
                taken.append(t)
                self.out.take()
                n += 1
                if "to" in opts and t["depth"] == int(opts["to"]) and n % per_depth == 0:
                    line = None
                    break
            check_line_count(n, "thinking", opts, line)
            if "lines" in opts:
                check_line_groups([(t["depth"], t["score"], t["moves"][0]) for t in taken], per_depth, "thinking")
                if taken:
                    self.last_thinking = taken[(len(taken) - 1) // per_depth * per_depth]
        elif kind == "move":
            words = text.split()
            line = self.next_out(timeout, "a move announcement")
            m = re.fullmatch(r"(\d+)\. \.\.\. (%s)" % MOVE, line)
            if not m or m.group(1) != words[0]:
                raise TranscriptError("expected the announcement '%s. ... <move>', got %r" % (words[0], line))
            move = m.group(2)
            if "pv" in words[1:]:
                if not self.last_thinking or self.last_thinking["moves"][0] != move:
                    raise TranscriptError("announced %s, but the last thinking line is %r"
                                          % (move, self.last_thinking))
            for w in words[1:]:
                if w != "pv":
                    self.variables[w] = move
            self.records.append(("move", int(m.group(1)), move))
            self.out.take()
        elif kind == "kibitz":
            opts = parse_opts(text)
            line = self.next_out(timeout, "the empty line before the kibitz line")
            if line != "":
                raise TranscriptError("expected the empty line before the kibitz line, got %r" % line)
            self.out.take()
            line = self.next_out(timeout, "a kibitz line")
            m = KIBITZ_RE.fullmatch(line)
            if not m:
                raise TranscriptError("expected a kibitz line, got %r" % line)
            k = {name: int(v) for name, v in m.groupdict().items()}
            if "book" in opts and (k["w"], k["nodes"], k["qnodes"], k["evals"]) != (0, 0, 0, 0):
                raise TranscriptError("a book move's kibitz line shows a search: %r" % line)
            if "final" in opts:
                t = self.last_thinking
                if not t or xboard_score_value(t["score"]) != k["w"] or t["count"] != k["nodes"] + k["qnodes"]:
                    raise TranscriptError("kibitz %r does not sum up the last thinking line %r" % (line, t))
            self.records.append(("kibitz", k["w"], k["nodes"], k["qnodes"], k["evals"]))
            self.out.take()
        elif kind == "info*":
            opts = parse_opts(text)
            infos = []
            ranks = []
            line = None
            while True:
                self.flush()
                line = self.wait_line(self.out, timeout)
                if line is not None and UCI_PROGRESS_RE.fullmatch(line):
                    self.out.take()
                    continue
                m = UCI_INFO_RE.fullmatch(line) if line is not None else None
                if not m:
                    if line is not None and line.startswith("info ") and not line.startswith("info string"):
                        raise TranscriptError("malformed info line %r" % line)
                    break
                info = m.groupdict()
                if int(info["seldepth"]) < int(info["depth"]) or int(info["hashfull"]) > 1000:
                    raise TranscriptError("info line %r: seldepth below depth or hashfull above 1000" % line)
                if "pv" in opts and not re.search(opts["pv"], info["pv"]):
                    raise TranscriptError("info line %r: PV does not match %r" % (line, opts["pv"]))
                if "maxnodes" in opts and int(info["nodes"]) > int(opts["maxnodes"]):
                    raise TranscriptError("info line %r counts more than %s nodes" % (line, opts["maxnodes"]))
                rank = int(info["multipv"] or 1)
                if rank > 1 and (not infos or infos[-1][0] != int(info["depth"]) or ranks[-1] != rank - 1):
                    raise TranscriptError("info line %r does not follow the line multipv %d of its depth" % (line, rank - 1))
                if rank == 1 and infos and int(info["depth"]) <= infos[-1][0]:
                    raise TranscriptError("info line %r does not go deeper than the one before" % line)
                ranks.append(rank)
                record = (int(info["depth"]), int(info["seldepth"]), info["score"], int(info["nodes"]),
                          int(info["hashfull"]), tuple(info["pv"].split()))
                infos.append(record)
                if rank == 1:
                    self.last_info = record
                self.records.append(("info",) + record)
                self.out.take()
                if "to" in opts and record[0] == int(opts["to"]) and rank == int(opts.get("multipv", 1)):
                    line = None
                    break
            if "mate" in opts and (not infos or infos[-1][2] != "mate " + opts["mate"]):
                raise TranscriptError("the last info line's score is not mate %s%s" % (opts["mate"], after_text(line)))
            check_line_count(len(infos), "info", opts, line)
            if "multipv" in opts:
                check_line_groups([(r[0], uci_score_value(r[2]), r[5][0]) for r in infos], int(opts["multipv"]), "info")
            if "save" in opts:
                self.saved_info[opts["save"]] = infos
            if "same" in opts:
                if opts["same"] not in self.saved_info:
                    raise TranscriptError("no info lines kept under %r" % opts["same"])
                if self.saved_info[opts["same"]] != infos:
                    raise TranscriptError("info lines %r differ from those kept under %r: %r"
                                          % (infos, opts["same"], self.saved_info[opts["same"]]))
        elif kind == "bestmove":
            opts = parse_opts(text)
            line = self.next_out(timeout, "a bestmove line")
            m = BESTMOVE_RE.fullmatch(line)
            if not m:
                raise TranscriptError("expected a bestmove line, got %r" % line)
            move, ponder = m.group("move"), m.group("ponder")
            pv = self.last_info[5] if self.last_info else ()
            if "pv" in opts and (not pv or pv[0] != move):
                raise TranscriptError("bestmove %s, but the last info line's PV is %r" % (move, pv))
            if "ponder" in opts and (len(pv) < 2 or ponder != pv[1]):
                raise TranscriptError("ponder move %r, but the last info line's PV is %r" % (ponder, pv))
            if "noponder" in opts and ponder:
                raise TranscriptError("a ponder move in %r" % line)
            if "none" in opts and move != "0000":
                raise TranscriptError("expected bestmove 0000, got %r" % line)
            if isinstance(opts.get("var"), str):
                self.variables[opts["var"]] = move
            if isinstance(opts.get("line"), str):
                self.variables[opts["line"]] = line
            self.records.append(("bestmove", move, ponder))
            self.out.take()
        elif kind == "sync":
            self.sync_count += 1
            marker = "zz-sync-%d" % self.sync_count
            self.send(marker)
            line = self.next_out(timeout, "the answer to %r" % marker)
            if line != "UNKNOWN COMMAND: " + marker:
                raise TranscriptError("expected no output before the answer to %r, got %r" % (marker, line))
            self.out.take()
            if "eol" in self.tags:
                line = self.next_out(timeout, "an empty line")
                if line != "":
                    raise TranscriptError("expected an empty line after %r, got %r" % (marker, line))
                self.out.take()
            stray = self.err.unread()
            if stray:
                raise TranscriptError("unexpected standard error: %r" % stray)
        elif kind == "close":
            self.flush()
            self.proc.stdin.close()
        elif kind == "exit":
            self.finish(int(text) if text.strip() else 0, timeout)
            return True
        else:
            raise TranscriptError("step %r cannot run here" % kind)
        return False

    def finish(self, code, timeout):
        try:
            self.flush()
        except TranscriptError:
            pass
        try:
            self.proc.stdin.close()
        except (BrokenPipeError, OSError):
            pass
        try:
            rc = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TranscriptError("the program did not end within %.1f s after its input ended" % timeout)
        # Under wine the wine server may keep the pipes open for a while after the program
        # has ended; everything the program wrote is in the pipes by now.
        grace = 0.5 if self.wine else timeout
        out = self.out.rest(grace)
        err = self.err.rest(grace)
        self.check_tsan()
        if out:
            raise TranscriptError("unexpected output at the end: %r" % out[:20])
        if err:
            raise TranscriptError("unexpected standard error at the end: %r" % err[:20])
        if rc != code:
            raise TranscriptError("exit status %d, expected %d" % (rc, code))

    def kill(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, 9)
            except OSError:
                pass
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass


def run_session(program, flavour, args_text, steps, wineprefix, keep_dir=None):
    """Runs one session; returns its records. Raises TranscriptError with a report on failure."""
    workdir = tempfile.mkdtemp(prefix="quandrel-transcript-")
    log = []
    session = None
    timeout = DEFAULT_TIMEOUT * TIME_SCALE
    current = None
    try:
        variables = signature_variables()
        for s in steps:
            if s.kind == "file" and (s.tag is None or s.tag in TAGS[flavour]):
                name, _, content = s.text.partition(" ")
                with open(os.path.join(workdir, name), "a", encoding="latin-1") as f:
                    f.write(substitute(content, variables, s.where) + "\n")
        session = Session(program, flavour, shlex.split(args_text), workdir, wineprefix, log)
        ended = False
        for s in steps:
            current = s
            if s.kind == "file" or not session.applies(s):
                continue
            if s.kind == "timeout":
                timeout = float(s.text) * TIME_SCALE
                continue
            ended = session.run_step(s, timeout)
        current = None
        if not ended:
            session.finish(0, timeout)
        return session.records
    except TranscriptError as e:
        where = current.where if current else "end of session"
        step = ("%s%s: %s" % (current.kind, "-" + current.tag if current.tag else "", current.text)
                if current else "")
        report = ["%s: %s" % (where, e), "  step: %s" % step, "  program: %s %s" % (program, args_text),
                  "  last lines of the exchange:"]
        report += ["    " + line for line in log[-40:]]
        raise TranscriptError("\n".join(report))
    finally:
        if session:
            session.kill()
        shutil.rmtree(workdir, ignore_errors=True)


def flavour_of(program, forced):
    if forced:
        return forced
    if program.endswith(".exe"):
        return "win"
    return "linux"


def run_transcript(program, flavour, path, wineprefix):
    records = []
    for args_text, steps, _ in parse_transcript(path):
        records.append(run_session(program, flavour, args_text, steps, wineprefix))
    return records


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--flavour", choices=sorted(TAGS), help="build flavour (default: from the program name)")
    ap.add_argument("--wineprefix", default=programs.default_wineprefix())
    ap.add_argument("--init-wine", action="store_true", help="create the wine prefix and exit")
    ap.add_argument("--compare", action="store_true", help="compare the records of several programs")
    ap.add_argument("--program", action="append", default=[],
                    help="with --compare: PROGRAM[,runs=N][,flavour=F][,simd=scalar|sse2|avx2], repeatable")
    ap.add_argument("items", nargs="*")
    a = ap.parse_args()
    if a.init_wine:
        return programs.init_wine(a.wineprefix)
    try:
        if a.compare:
            reference = {}  # transcript -> (program, records) of the first run
            for entry in a.program:
                program, *settings = entry.split(",")
                runs, forced = 1, None
                os.environ.pop("QUANDREL_SIMD", None)
                for setting in settings:
                    name, _, value = setting.partition("=")
                    if name == "runs":
                        runs = int(value)
                    elif name == "flavour" and value in TAGS:
                        forced = value
                    elif name == "simd":
                        os.environ["QUANDREL_SIMD"] = value  # the network's kernels the program runs
                    else:
                        ap.error("unknown program setting %r" % setting)
                for path in a.items:
                    for run in range(runs):
                        records = run_transcript(program, flavour_of(program, forced), path, a.wineprefix)
                        if path not in reference:
                            reference[path] = (program, records)
                        elif reference[path][1] != records:
                            first, ref = reference[path]
                            raise TranscriptError("%s: run %d of %s differs from %s:\n%s"
                                                  % (os.path.basename(path), run + 1, program, first,
                                                     describe_difference(ref, records)))
            print("same records from all programs")
            return 0
        if len(a.items) < 2:
            ap.error("give a program and at least one transcript")
        program, paths = a.items[0], a.items[1:]
        for path in paths:
            run_transcript(program, flavour_of(program, a.flavour), path, a.wineprefix)
            print("%s: passed" % os.path.basename(path))
        return 0
    except TranscriptError as e:
        print(e, file=sys.stderr)
        return 1


def describe_difference(a, b):
    lines = []
    for s, (ra, rb) in enumerate(zip(a, b)):
        for i in range(max(len(ra), len(rb))):
            x = ra[i] if i < len(ra) else None
            y = rb[i] if i < len(rb) else None
            if x != y:
                lines.append("  session %d, record %d:\n    %r\n    %r" % (s + 1, i + 1, x, y))
    if len(a) != len(b):
        lines.append("  %d sessions against %d" % (len(a), len(b)))
    return "\n".join(lines[:10])


if __name__ == "__main__":
    sys.exit(main())
