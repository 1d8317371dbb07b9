#!/usr/bin/env python3
"""The suite runner tells the whole truth: a test failing in the first suite does not stop the
later suites, every failed test is named in the summary, and the exit status says so; the
same when suites run at the same time.

Usage: runner_test.py RUN_SUITES FIXTURE_SOURCE_DIR
"""

import os
import subprocess
import sys
import tempfile


def configure(source, build, fail):
    subprocess.run(["cmake", "-S", source, "-B", build, "-DFIXTURE_FAIL=%s" % ("ON" if fail else "OFF")],
                   check=True, stdout=subprocess.DEVNULL)


def main():
    runner, source = sys.argv[1:3]
    failed_cases = 0
    with tempfile.TemporaryDirectory(prefix="quandrel-runner-") as tmp:
        first, second = os.path.join(tmp, "first"), os.path.join(tmp, "second")
        configure(source, first, fail=True)
        configure(source, second, fail=False)
        cases = [
            # (suites, expected status, lines the summary must hold)
            (["first=" + first, "second=" + second], 1,
             ["first      2 tests, 1 failed", "    FAILED first: fixture.fails", "second     2 tests, 0 failed",
              "Tests: 3 passed, 1 failed"]),
            (["second=" + second], 0, ["second     2 tests, 0 failed", "Tests: 2 passed, 0 failed"]),
            (["first=" + first, "missing=" + os.path.join(tmp, "none"), "second=" + second], 1,
             ["missing    0 tests, 0 failed; no build tree " + os.path.join(tmp, "none"), "Tests: 3 passed, 1 failed"]),
        ]
        runs = [(parallel,) + case for case in cases for parallel in ("1", "2")]
        for parallel, suites, status, lines in runs:
            r = subprocess.run([sys.executable, runner, "--jobs", "2", "--parallel", parallel] + suites,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            summary = r.stdout[r.stdout.rfind("== Summary"):].splitlines()
            problems = ["exit status %d, expected %d" % (r.returncode, status)] if r.returncode != status else []
            problems += ["no summary line %r" % line for line in lines if line not in summary]
            if problems:
                failed_cases += 1
                print("FAIL --parallel %s %s: %s\n  %s" % (parallel, " ".join(suites), "; ".join(problems),
                                                            "\n  ".join(summary)))
        print("%d passed, %d failed" % (len(runs) - failed_cases, failed_cases))
    return 1 if failed_cases else 0


if __name__ == "__main__":
    sys.exit(main())
