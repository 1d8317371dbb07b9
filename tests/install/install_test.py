#!/usr/bin/env python3
"""The installed engine, as a user gets it: `make install` into a DESTDIR, `make deb`, and
`make EXE=` (the engine alone, where testers' workers ask for it). Everything is written to
temporary folders; the programs come from build/bin.

  install_test.py install     make install in two layouts (the first without the tools, as
                              make run leaves the build), the installed files, the book
                              found from an empty working directory, the man page, the
                              plugin, make uninstall and the folders it removes
  install_test.py deb         make deb, its metadata and contents, and its engine unpacked
  install_test.py exe         make EXE=... CXX=g++: the engine at that path, bench signature
  install_test.py xboard      the installed engine inside Debian's xboard (scripts/xboard-match,
                              on a virtual display) in an empty working directory: one game
                              against Fairy-Max, opened from the book
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILT = os.path.join(SOURCE, "build", "bin")
VERSION = re.search(r'kVersion = "([^"]+)"', open(os.path.join(SOURCE, "src", "protocol", "version.h")).read()).group(1)
ANNOUNCE = re.compile(r"^1\. \.\.\. ([a-h][1-8][a-h][1-8][qrbn]?)$", re.M)
KIBITZ = re.compile(r"^kibitz W: (-?\d+) Nodes: (\d+) QNodes: (\d+) ", re.M)
sys.path.insert(0, os.path.join(SOURCE, "tests", "common"))
import programs  # noqa: E402

BENCH_DEPTH = "4"
BENCH_NODES = str(programs.bench_signature(BENCH_DEPTH))

# Installed layouts: make variables, and where each file is expected below DESTDIR.
LAYOUTS = [
    ({}, {"bin": "/usr/local/bin", "book": "/usr/local/share/quandrel",
          "man": "/usr/local/share/man/man6", "plugin": "/usr/local/share/games/plugins/xboard"}),
    ({"PREFIX": "/usr", "BINDIR": "/usr/games"},
     {"bin": "/usr/games", "book": "/usr/share/quandrel", "man": "/usr/share/man/man6",
      "plugin": "/usr/share/games/plugins/xboard"}),
]
DEB_FILES = {"./usr/games/quandrel", "./usr/share/games/quandrel/quabook.pgn",
             "./usr/share/man/man6/quandrel.6.gz", "./usr/share/games/plugins/xboard/quandrel.eng",
             "./usr/share/doc/quandrel/README.md.gz"}

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)
    return ok


def make(*args):
    r = subprocess.run(["make", "--no-print-directory", "-C", SOURCE] + list(args),
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=900)
    if r.returncode != 0:
        print(r.stdout)
    return check(r.returncode == 0, "make %s" % " ".join(args))


def one_game_book(first):
    """A book of one white game of the engine that opens with the given SAN move."""
    return '[White "Quandrel 5.2"]\n1.%s e5 *\n' % first


def first_move(engine, book=None):
    """Starts the engine in a directory that is empty (or holds the given quabook.pgn), lets
    it play white's first move and returns the move and the kibitz line's node count (0 for
    a book move)."""
    with tempfile.TemporaryDirectory() as cwd:
        if book:
            open(os.path.join(cwd, "quabook.pgn"), "w").write(book)
        r = subprocess.run([engine], input="xboard\nnew\nsd 3\ngo\nquit\n", cwd=cwd,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)
    move, kibitz = ANNOUNCE.search(r.stdout), KIBITZ.search(r.stdout)
    check(r.returncode == 0 and move and kibitz, "%s plays a first move: %r" % (engine, r.stdout[-300:]))
    return (move.group(1), int(kibitz.group(2)) + int(kibitz.group(3))) if move and kibitz else (None, -1)


def plays_book_move(engine):
    move, nodes = first_move(engine)
    check(nodes == 0, "%s plays from the book in an empty directory (searched %d nodes)" % (engine, nodes))
    return move


def check_man_page(path):
    r = subprocess.run(["groff", "-man", "-ww", "-z"], input=open(path, "rb").read() if not path.endswith(".gz")
                       else subprocess.run(["zcat", path], stdout=subprocess.PIPE).stdout,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    check(r.returncode == 0 and not r.stderr, "groff -ww -z %s is clean: %r" % (path, r.stderr[:300]))
    env = dict(os.environ, MANWIDTH="80")
    r = subprocess.run(["man", "--warnings", "-l", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       text=True, env=env)
    check(r.returncode == 0 and not r.stderr.strip(), "man -l %s renders without warnings: %r" % (path, r.stderr[:300]))
    text = re.sub(r".\x08", "", r.stdout)  # bold and underlining by overstriking
    for heading in ("SYNOPSIS", "OPTIONS", "PROTOCOL", "OPENING BOOK", "FILES", "EXAMPLES"):
        check(heading in text, "the man page has a section %s" % heading)
    check("xboard -fcp quandrel" in text, "the man page gives the xboard example")


# xboard's plugin-format line, as the first line of Fairy-Max's plugin file (Debian's package,
# which scripts/install-deps installs) has it.
PLUGIN_FORMAT_LINE = open("/usr/share/games/plugins/xboard/fairymax.eng").read().split("\n")[0]


def check_plugin(path, root, command):
    lines = open(path).read().split("\n")
    check(lines[:3] == [PLUGIN_FORMAT_LINE, command, "chess"] and lines[3:] in ([], [""]),
          "plugin %s names %s: %r" % (path, command, lines))
    installed = root + command
    check(os.path.isfile(installed) and os.access(installed, os.X_OK), "the plugin's command %s is installed" % command)


def test_install():
    # Right after `make run`, which builds the engine alone, install builds the tools too
    # before it copies anything: here the tools are missing from the first layout's build.
    tools = os.path.join(BUILT, "quandrel-tools")
    aside = tools + ".aside"
    if os.path.exists(tools):
        os.rename(tools, aside)
    for n, (variables, where) in enumerate(LAYOUTS):
        with tempfile.TemporaryDirectory() as root:
            # A folder that was there before install stays after uninstall, empty or not.
            os.makedirs(root + where["man"].rsplit("/", 1)[0])
            args = ["DESTDIR=" + root] + ["%s=%s" % kv for kv in variables.items()]
            installed = make("install", *args)
            if n == 0 and os.path.exists(aside):
                if not check(os.path.exists(tools), "make install builds the tools that make run did not"):
                    os.rename(aside, tools)
                else:
                    os.remove(aside)
            if not installed:
                continue
            programs = ["quandrel", "quandrel-tools"] + (["quandrel32"] if os.path.exists(os.path.join(BUILT, "quandrel32")) else [])
            expected = {where["bin"] + "/" + p for p in programs}
            expected |= {where["book"] + "/quabook.pgn", where["man"] + "/quandrel.6", where["plugin"] + "/quandrel.eng",
                         where["book"] + "/installed-folders"}
            found = {os.path.join(d, f)[len(root):] for d, _, fs in os.walk(root) for f in fs}
            check(found == expected, "make install %s puts exactly %s, found %s" % (args[1:], sorted(expected), sorted(found)))
            for p in programs:
                check(os.access(root + where["bin"] + "/" + p, os.X_OK), "%s is executable" % p)
            engine = root + where["bin"] + "/quandrel"
            plays_book_move(engine)
            # The working directory's book comes first.
            check(first_move(engine, one_game_book("c4")) == ("c2c4", 0), "a book in the working directory wins")
            check_plugin(root + where["plugin"] + "/quandrel.eng", root, where["bin"] + "/quandrel")
            check_man_page(root + where["man"] + "/quandrel.6")
            # A link to the installed program finds the program's data folder.
            with tempfile.TemporaryDirectory() as links:
                os.symlink(engine, os.path.join(links, "chess-engine"))
                check(first_move(os.path.join(links, "chess-engine"))[1] == 0, "a link to the engine finds the book")
            # The same program alone, away from the data folder: no book, so it searches;
            # with a book beside it, it plays from that one.
            with tempfile.TemporaryDirectory() as alone:
                shutil.copy(engine, alone)
                _, nodes = first_move(os.path.join(alone, "quandrel"))
                check(nodes > 0, "the engine away from its data folder searches (%d nodes)" % nodes)
                open(os.path.join(alone, "quabook.pgn"), "w").write(one_game_book("b3"))
                check(first_move(os.path.join(alone, "quandrel")) == ("b2b3", 0),
                      "the engine plays from the book beside it")
            make("uninstall", *args)
            left = [os.path.join(d, f) for d, _, fs in os.walk(root) for f in fs]
            check(not left, "make uninstall %s removes every file: %s left" % (args[1:], left))
            folders = sorted(d[len(root):] for d, _, _ in os.walk(root) if d != root)
            before = where["man"].rsplit("/", 1)[0]
            kept = [f for f in folders if not before.startswith(f)]
            check(not kept and before in folders,
                  "make uninstall %s removes the folders it created and keeps %s: %s left" % (args[1:], before, folders))


def test_deb():
    with tempfile.TemporaryDirectory() as out:
        if not make("deb", "DEB_DIR=" + out):
            return
        deb = os.path.join(out, "quandrel_%s_amd64.deb" % VERSION)
        if not check(os.path.isfile(deb), "make deb writes %s" % os.path.basename(deb)):
            return
        fields = {}
        for f in ("Package", "Version", "Architecture", "Maintainer", "Installed-Size", "Depends", "Section",
                  "Priority", "Description"):
            r = subprocess.run(["dpkg-deb", "-f", deb, f], stdout=subprocess.PIPE, text=True)
            fields[f] = r.stdout.strip()
        check(fields["Package"] == "quandrel" and fields["Version"] == VERSION and fields["Architecture"] == "amd64",
              "package name, version and architecture: %r" % fields)
        check(all(fields.values()), "every control field is filled: %r" % fields)
        check(re.match(r"libc6 \(>= 2\.\d+\)", fields["Depends"]) is not None and "libstdc++6" in fields["Depends"],
              "Depends names the C and C++ libraries: %r" % fields["Depends"])
        check(fields["Section"] == "games", "Section games")
        info = subprocess.run(["dpkg-deb", "-I", deb], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        check(info.returncode == 0 and not info.stderr, "dpkg-deb -I reads the package: %r" % info.stderr)
        listing = subprocess.run(["dpkg-deb", "-c", deb], stdout=subprocess.PIPE, text=True).stdout.splitlines()
        files = {l.split()[-1] for l in listing if not l.startswith("d")}
        check(files == DEB_FILES, "the package holds %s, found %s" % (sorted(DEB_FILES), sorted(files)))
        check(all(l.split()[1] == "root/root" for l in listing), "every file belongs to root")
        check(any(l.startswith("-rwxr-xr-x") and l.endswith("./usr/games/quandrel") for l in listing),
              "the engine is executable")
        root = os.path.join(out, "unpacked")
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        plays_book_move(root + "/usr/games/quandrel")
        check_plugin(root + "/usr/share/games/plugins/xboard/quandrel.eng", root, "/usr/games/quandrel")
        check_man_page(root + "/usr/share/man/man6/quandrel.6.gz")


def test_exe():
    with tempfile.TemporaryDirectory() as out:
        exe = os.path.join(out, "bin", "quandrel-under-test")
        os.makedirs(os.path.dirname(exe))
        if not make("EXE=" + exe, "CXX=g++", "EXE_BUILD=" + os.path.join(out, "build"), "JOBS=4"):
            return
        check(os.access(exe, os.X_OK), "make EXE= writes the engine to %s" % exe)
        r = subprocess.run([exe, "bench", BENCH_DEPTH], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True,
                           timeout=300)
        lines = r.stdout.splitlines()
        check(r.returncode == 0 and lines[-2:-1] == ["Nodes searched: " + BENCH_NODES]
              and re.fullmatch(r"Nodes/second: \d+", lines[-1] if lines else ""),
              "bench %s ends with the signature and the speed: %r" % (BENCH_DEPTH, lines[-3:]))
        # Copies run at the same time search the same nodes.
        runs = [subprocess.Popen([exe, "bench", BENCH_DEPTH], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 text=True) for _ in range(3)]
        counts = [re.findall(r"^Nodes searched: (\d+)$", p.communicate(timeout=300)[0], re.M) for p in runs]
        check(counts == [[BENCH_NODES]] * 3, "three copies at once count %s" % counts)


def test_xboard():
    with tempfile.TemporaryDirectory() as root:
        if not make("install", "DESTDIR=" + root):
            return
        empty, out = os.path.join(root, "empty"), os.path.join(root, "match")
        os.makedirs(empty)
        r = subprocess.run([os.path.join(SOURCE, "scripts", "xboard-match"), "-n", "1", "--tc", "0:20", "--mps", "40",
                            "--max-moves", "20", "--engine", root + "/usr/local/bin/quandrel", "--engine-dir", empty,
                            "--engine-color", "white", "-o", out], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           text=True, timeout=600)
        check(r.returncode == 0, "the match inside xboard finishes: %s" % r.stdout[-500:])
        log = open(os.path.join(out, "xboard-debug.log"), errors="replace").read() if r.returncode == 0 else ""
        said = re.findall(r"^\d+ <first\s*: ?(.*)$", log, re.M)  # what the engine wrote
        kibitz = [t for t in said if t.startswith("kibitz")]
        check(any(re.fullmatch(r"1\. \.\.\. \S+", t) for t in said) and kibitz and
              kibitz[0].startswith("kibitz W: 0 Nodes: 0 "), "the engine's first move in xboard comes from the book")
        check(not [t for t in said if re.search(r"illegal move|unknown command|tellusererror", t, re.I)],
              "the engine reports no illegal move or unknown command in xboard")


def main():
    tests = {"install": test_install, "deb": test_deb, "exe": test_exe, "xboard": test_xboard}
    if len(sys.argv) != 2 or sys.argv[1] not in tests:
        print(__doc__)
        return 2
    tests[sys.argv[1]]()
    print("%s: %s" % (sys.argv[1], "failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
