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
  install_test.py exe-strong  make EXE=... SEARCH=strong: its bench is the strong search's
  install_test.py xboard      the installed engine inside Debian's xboard (scripts/xboard-match,
                              on a virtual display) in an empty working directory: one game
                              against Fairy-Max, opened from the book
  install_test.py plugins     the package's xboard plugins as Debian's xboard reads them: its
                              -autoInstall, with the package's plugin folder in the place of
                              the system's (a mount namespace), lists both searches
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
             "./usr/share/games/plugins/xboard/quandrel-strong.eng", "./usr/share/doc/quandrel/README.md.gz",
             "./usr/share/doc/quandrel/copyright", "./usr/share/doc/quandrel/changelog.gz",
             "./usr/share/lintian/overrides/quandrel"}
# xboard's engine plugins: file name and the search its command chooses.
PLUGINS = {"quandrel.eng": "classic", "quandrel-strong.eng": "strong"}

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
    return text


def check_man_options(text, engine):
    """Every UCI option the engine announces heads an entry of the man page's list (a line
    of its own at the entries' indent)."""
    uci = subprocess.run([engine], input="uci\nquit\n", stdout=subprocess.PIPE, text=True, timeout=60).stdout
    names = re.findall(r"^option name (.+?) type ", uci, re.M)
    section = text[text.find("\n   UCI\n"):text.find("\nOPENING BOOK")]
    heads = [" ".join(l.split()) for l in section.splitlines() if re.match(r" {7}\S", l)]
    missing = [n for n in names if not any(h.startswith(n + " (") or " and %s (" % n in h for h in heads)]
    check(names and not missing, "the man page lists the UCI options %s as entries; not: %s" % (names, missing))


# xboard's plugin-format line, as the first line of Fairy-Max's plugin file (Debian's package,
# which scripts/install-deps installs) has it.
PLUGIN_FORMAT_LINE = open("/usr/share/games/plugins/xboard/fairymax.eng").read().split("\n")[0]


def check_plugins(folder, root, engine):
    """The plugins in folder run the installed engine with their search; the strong one's
    engine announces Strong as its search."""
    for name, mode in PLUGINS.items():
        command = "%s --search %s" % (engine, mode)
        lines = open(os.path.join(folder, name)).read().split("\n")
        check(lines[:3] == [PLUGIN_FORMAT_LINE, command, "chess"] and lines[3:] in ([], [""]),
              "plugin %s names %s: %r" % (name, command, lines))
        r = subprocess.run([root + engine, "--search", mode], input="xboard\nprotover 2\nquit\n",
                           stdout=subprocess.PIPE, text=True, timeout=60)
        combo = "*Strong" if mode == "strong" else "*Classic"
        check(r.returncode == 0 and combo in r.stdout, "the engine of plugin %s offers %s: %r" % (name, combo, r.stdout))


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
            expected |= {where["book"] + "/quabook.pgn", where["man"] + "/quandrel.6", where["book"] + "/installed-folders"}
            expected |= {where["plugin"] + "/" + name for name in PLUGINS}
            found = {os.path.join(d, f)[len(root):] for d, _, fs in os.walk(root) for f in fs}
            check(found == expected, "make install %s puts exactly %s, found %s" % (args[1:], sorted(expected), sorted(found)))
            for p in programs:
                check(os.access(root + where["bin"] + "/" + p, os.X_OK), "%s is executable" % p)
            engine = root + where["bin"] + "/quandrel"
            plays_book_move(engine)
            # The working directory's book comes first.
            check(first_move(engine, one_game_book("c4")) == ("c2c4", 0), "a book in the working directory wins")
            check_plugins(root + where["plugin"], root, where["bin"] + "/quandrel")
            check_man_options(check_man_page(root + where["man"] + "/quandrel.6"), engine)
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
        check(re.fullmatch(r"Quandrel developers <[\w.-]+@quandrel\.org>", fields["Maintainer"]) is not None,
              "the maintainer is the project's: %r" % fields["Maintainer"])
        check(all(w in fields["Description"] for w in ("xboard", "UCI", "--search strong")),
              "the description names both protocols and the strong search: %r" % fields["Description"])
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
        check_plugins(root + "/usr/share/games/plugins/xboard", root, "/usr/games/quandrel")
        check_man_options(check_man_page(root + "/usr/share/man/man6/quandrel.6.gz"), root + "/usr/games/quandrel")
        copyright = open(root + "/usr/share/doc/quandrel/copyright").read()
        check("Copyright" in copyright and "License" in copyright, "the copyright file names holder and licence")
        # Debian's checker: no error and no warning (its notes are left).
        r = subprocess.run(["lintian", "--fail-on", "error,warning", deb], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True, timeout=600)
        check(r.returncode == 0, "lintian finds no error or warning: %s" % r.stdout[-1500:])


def build_exe(out, *variables):
    """make EXE= with g++ into the folder out; the program's path, or None."""
    exe = os.path.join(out, "bin", "quandrel-under-test")
    os.makedirs(os.path.dirname(exe))
    if not make("EXE=" + exe, "CXX=g++", "EXE_BUILD=" + os.path.join(out, "build"), "JOBS=4", *variables):
        return None
    return exe if check(os.access(exe, os.X_OK), "make EXE= writes the engine to %s" % exe) else None


def bench_lines(*command):
    r = subprocess.run(list(command) + ["bench", BENCH_DEPTH], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       text=True, timeout=300)
    return r.returncode, r.stdout.splitlines()


def test_exe():
    with tempfile.TemporaryDirectory() as out:
        exe = build_exe(out)
        if not exe:
            return
        status, lines = bench_lines(exe)
        check(status == 0 and lines[-2:-1] == ["Nodes searched: " + BENCH_NODES]
              and re.fullmatch(r"Nodes/second: \d+", lines[-1] if lines else ""),
              "bench %s ends with the signature and the speed: %r" % (BENCH_DEPTH, lines[-3:]))
        # Copies run at the same time search the same nodes.
        runs = [subprocess.Popen([exe, "bench", BENCH_DEPTH], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 text=True) for _ in range(3)]
        counts = [re.findall(r"^Nodes searched: (\d+)$", p.communicate(timeout=300)[0], re.M) for p in runs]
        check(counts == [[BENCH_NODES]] * 3, "three copies at once count %s" % counts)


def test_exe_strong():
    """make EXE= SEARCH=strong: a program whose bench is the strong search's, as testers of
    that mode run it, and whose --search classic is the classic one."""
    with tempfile.TemporaryDirectory() as out:
        exe = build_exe(out, "SEARCH=strong")
        if not exe:
            return
        strong = bench_lines(os.path.join(BUILT, "quandrel"), "--search", "strong")[1][-2:-1]
        check(strong and strong != ["Nodes searched: " + BENCH_NODES], "the strong bench differs: %r" % strong)
        for args, expected in (([], strong), (["--search", "strong"], strong),
                               (["--search", "classic"], ["Nodes searched: " + BENCH_NODES])):
            status, lines = bench_lines(exe, *args)
            check(status == 0 and lines[-2:-1] == expected, "bench %s: %r, not %r" % (args, lines[-2:-1], expected))
        r = subprocess.run([exe, "--help"], stdout=subprocess.PIPE, text=True, timeout=60)
        check("strong (the default of this build)" in r.stdout, "--help names strong the default: %r" % r.stdout)
        r = subprocess.run([exe], input="uci\nquit\n", stdout=subprocess.PIPE, text=True, timeout=60)
        check("option name Search type combo default Strong" in r.stdout, "UCI's Search option defaults to Strong")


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


# In a mount namespace of its own, the package's plugin folder stands where xboard looks for
# plugins; xboard, with a settings file saved long ago, adds every plugin to its list of
# engines at start-up and saves the list when told to end.
XBOARD_LIST = """
mount --bind "$1" /usr/share/games/plugins/xboard
xvfb-run -a sh -c '
/usr/games/xboard -settingsFile "$0" -saveSettingsOnExit true -autoInstall chess -popupExitMessage false -ncp &
pid=$!
timeout 120 xdotool search --sync --onlyvisible --pid $pid >/dev/null
kill -TERM $pid
wait $pid' "$2"
"""


def test_plugins():
    with tempfile.TemporaryDirectory() as out:
        if not make("deb", "DEB_DIR=" + out):
            return
        root = os.path.join(out, "unpacked")
        subprocess.run(["dpkg-deb", "-x", os.path.join(out, "quandrel_%s_amd64.deb" % VERSION), root], check=True)
        settings = os.path.join(out, "xboardrc")
        open(settings, "w").write("-saveDate 0\n")
        os.utime(settings, (946684800, 946684800))  # 2000: every plugin is newer
        r = subprocess.run(["unshare", "--mount", "--map-root-user", "sh", "-c", XBOARD_LIST, "xboard-list",
                            root + "/usr/share/games/plugins/xboard", settings],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)
        listed = re.search(r"^-firstChessProgramNames \{(.*?)^\}", open(settings).read(), re.M | re.S)
        engines = listed.group(1).splitlines() if listed else []
        for mode in PLUGINS.values():
            line = '"/usr/games/quandrel --search %s"' % mode
            check(line in engines, "xboard lists %s: %r %s" % (line, engines, r.stdout[-500:]))


def main():
    tests = {"install": test_install, "deb": test_deb, "exe": test_exe, "exe-strong": test_exe_strong,
             "xboard": test_xboard, "plugins": test_plugins}
    if len(sys.argv) != 2 or sys.argv[1] not in tests:
        print(__doc__)
        return 2
    tests[sys.argv[1]]()
    print("%s: %s" % (sys.argv[1], "failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
