#!/usr/bin/env python3
"""Runs the libFuzzer harnesses of the fuzz build (build/fuzz/bin/fuzz_HARNESS).

Usage:
  run_fuzz.py --bin DIR replay [HARNESS...]
      every committed input of the harness once: tests/fuzz/corpus/HARNESS and
      tests/fuzz/corpus/regressions/HARNESS (inputs that once failed)
  run_fuzz.py --bin DIR fuzz --seconds N [--keep] [--jobs J] [HARNESS...]
      fuzzes each harness for N seconds starting from those inputs; new inputs go to a
      scratch folder, and with --keep the ones that add coverage are merged into
      tests/fuzz/corpus/HARNESS. Prints the executions per harness.

  run_fuzz.py --bin DIR replay --pending [HARNESS...]
      the known faults under tests/fuzz/corpus/pending/HARNESS, each in strict mode
      (no screening of unsound positions); says which
      still fail and which pass now (move those to corpus/regressions/HARNESS)

Without HARNESS names all harnesses run. A failing input
is written to the work folder (--workdir, default build/fuzz/fuzz-work) as crash-*/leak-*/
timeout-*; reproduce it with `build/fuzz/bin/fuzz_HARNESS FILE`.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
HARNESSES = ["fen", "move", "book", "xboard", "uci"]
# Input size limit while fuzzing, and the time after which one input counts as a hang.
MAX_LEN = 4096
TIMEOUT_S = 20
# The harnesses' own output (moves, messages) goes nowhere; libFuzzer's reports still appear.
FAULT_RE = r"invariant broken|unsound position accepted|accepted position refused|runtime error|ERROR: \w+Sanitizer"
COMMON = ["-close_fd_mask=3", "-timeout=%d" % TIMEOUT_S, "-rss_limit_mb=4096"]


def input_dirs(h, pending):
    dirs = [os.path.join(CORPUS, h), os.path.join(CORPUS, "regressions", h)]
    return [d for d in dirs if os.path.isdir(d) and os.listdir(d)]


def dictionary(h):
    d = os.path.join(HERE, h + ".dict")
    return ["-dict=" + d] if os.path.isfile(d) else []


def harness(args, h):
    path = os.path.join(args.bin, "fuzz_" + h)
    if not os.access(path, os.X_OK):
        sys.exit("run_fuzz: %s is missing; build it with `make fuzz-build`" % path)
    return path


def run(cmd, workdir):
    r = subprocess.run(cmd, cwd=workdir, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    return r.returncode, r.stdout


def executions(out):
    """The executions of a run: its final statistics, or the last progress line (fork mode)."""
    m = re.findall(r"stat::number_of_executed_units: (\d+)", out)
    if m:
        return int(m[-1])
    m = re.findall(r"^#(\d+)", out, re.M)
    return int(m[-1]) if m else 0


def replay(args, h):
    if args.pending:
        return replay_pending(args, h)
    dirs = input_dirs(h, False)
    if not dirs:
        print("%s: no inputs" % h)
        return True
    rc, out = run([harness(args, h)] + COMMON + ["-runs=0", "-artifact_prefix=%s/" % args.workdir] + dirs,
                  args.workdir)
    n = sum(len(os.listdir(d)) for d in dirs)
    if rc != 0:
        sys.stdout.write(out[-6000:])
        print("%s: FAILED on the replay of %d inputs" % (h, n))
        return False
    print("%s: %d inputs replayed clean" % (h, n))
    return True


def replay_pending(args, h):
    """Each known fault in strict mode (no screening): which still fail, which are mended."""
    d = os.path.join(CORPUS, "pending", h)
    env = dict(os.environ, QUANDREL_FUZZ_STRICT="1")
    for name in sorted(os.listdir(d)) if os.path.isdir(d) else []:
        r = subprocess.run([harness(args, h)] + COMMON + [os.path.join(d, name)], cwd=args.workdir, env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
        why = [l.strip() for l in r.stdout.splitlines() if re.search(FAULT_RE, l)] + ["exit status %d" % r.returncode]
        print("%s/%s: %s" % (h, name, ("still fails: " + why[0]) if r.returncode else
                             "passes now (move it to corpus/regressions/%s)" % h))
    return True


def fuzz(args, h):
    scratch = tempfile.mkdtemp(prefix="new-%s-" % h, dir=args.workdir)
    cmd = [harness(args, h)] + COMMON + dictionary(h) + [
        "-max_total_time=%d" % args.seconds, "-max_len=%d" % MAX_LEN, "-print_final_stats=1",
        "-artifact_prefix=%s/" % args.workdir]
    if args.runs:
        # A fixed number of inputs from a fixed seed: the same run every time (the tests' own).
        cmd += ["-runs=%d" % args.runs, "-seed=%d" % args.seed]
    if args.jobs > 1:
        cmd += ["-fork=%d" % args.jobs]
    rc, out = run(cmd + [scratch] + input_dirs(h, False), args.workdir)
    n = executions(out)
    ok = rc == 0
    if not ok:
        sys.stdout.write(out[-6000:])
    new = len(os.listdir(scratch))
    kept = 0
    if ok and args.keep and new:
        target = os.path.join(CORPUS, h)
        os.makedirs(target, exist_ok=True)
        before = len(os.listdir(target))
        mrc, mout = run([harness(args, h)] + COMMON + ["-merge=1", target, scratch], args.workdir)
        if mrc != 0:
            sys.stdout.write(mout[-3000:])
            ok = False
        kept = len(os.listdir(target)) - before
    shutil.rmtree(scratch, ignore_errors=True)
    print("%s: %s, %d executions (at most %d s), %d new inputs%s" % (
        h, "clean" if ok else "FAILED", n, args.seconds, new,
        ", %d kept in the corpus" % kept if args.keep else ""))
    return ok


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True, help="folder of the fuzz_* programs")
    ap.add_argument("--workdir", help="folder for failing inputs and scratch files")
    sub = ap.add_subparsers(dest="mode", required=True)
    rp = sub.add_parser("replay")
    rp.add_argument("--pending", action="store_true", help="also the known faults being mended elsewhere")
    rp.add_argument("harness", nargs="*")
    fz = sub.add_parser("fuzz")
    fz.add_argument("--seconds", type=int, default=60, help="the longest the run may take")
    fz.add_argument("--runs", type=int, default=0, help="this many inputs, from --seed (default: as many as fit)")
    fz.add_argument("--seed", type=int, default=1)
    fz.add_argument("--keep", action="store_true", help="merge new inputs into the committed corpus")
    fz.add_argument("--jobs", type=int, default=1, help="parallel fuzzing processes per harness")
    fz.add_argument("harness", nargs="*")
    args = ap.parse_args()
    args.bin = os.path.abspath(args.bin)
    args.workdir = os.path.abspath(args.workdir or os.path.join(os.path.dirname(args.bin), "fuzz-work"))
    os.makedirs(args.workdir, exist_ok=True)
    names = args.harness or HARNESSES
    for h in names:
        if h not in HARNESSES:
            sys.exit("run_fuzz: unknown harness %s (one of %s)" % (h, ", ".join(HARNESSES)))
    step = replay if args.mode == "replay" else fuzz
    results = [step(args, h) for h in names]
    sys.exit(0 if all(results) else 1)


if __name__ == "__main__":
    main()
