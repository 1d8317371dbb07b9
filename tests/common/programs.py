#!/usr/bin/env python3
"""How every test harness and script starts a Quandrel program.

A program whose name ends in ".exe" is the Windows build and runs under wine, in the wine
prefix given (or $QUANDREL_WINEPREFIX, else ~/.quandrel-wine), with wine's own messages
off and the kernel's address randomisation off (see WINE); any other program runs as it
is. The bench signature that the tests check is read from bench_signature.txt beside this
file.

The wine server of a prefix is started here, on its own, before a Windows program starts. A
program that finds no server running starts one itself, and that server keeps the program's
standard error (it moves its standard input and output to /dev/null, not its standard error)
until it ends, which it does only when no program of the prefix has run for a while. A
harness reading the program's standard error to its end then waits for the server, for as
long as other programs keep it running: a program that has long ended looks like one that
hangs. The first program of a new server also starts wine's own system processes
(services.exe, winedevice.exe and others), which keep that program's standard handles, and
so its pipes, until the server ends: that first program is a harmless one started here.

As a command, for shell scripts:
  programs.py run PROGRAM [ARGS...]     runs the program (under wine if it is one) in place
  programs.py init-wine PREFIX          creates the wine prefix once (a lock, a marker file)
  programs.py signature DEPTH           prints the bench node count at that depth
"""

import fcntl
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# What wine itself may write on standard error before the program starts.
WINE_NOISE = re.compile(r"^(wine: |it looks like wine32|multiarch needs|execute \"dpkg|apt-get install wine32)")

# How wine is started: with the kernel's address randomisation off. Debian's wine64 has no
# preloader, so wine reserves the address ranges of a Windows process only once the kernel has
# placed the loader's heap, which with randomisation on starts anywhere in the gigabyte above
# the loader (0x7d000000). In about one start in 8,000 (the heap is 132 KiB then) it covers
# 0x7ffe0000, the page of the shared user data that every Windows process maps, and wine
# ends with exit status 1 before the program has run ("failed to map the shared user data",
# an error that WINEDEBUG=-all silences). Without randomisation the heap starts just above
# the loader, far below that page, in every start.
WINE = ["setarch", "x86_64", "--addr-no-randomize", "wine"]

# Marks a prefix that wineboot finished creating.
_READY_MARKER = ".quandrel-ready"
# How long the server started here stays after the last program of the prefix has ended:
# longer than any pause of a harness between two programs.
SERVER_PERSISTENCE_S = 30


def is_windows(program):
    return program.lower().endswith(".exe")


def default_wineprefix():
    return os.environ.get("QUANDREL_WINEPREFIX") or os.path.expanduser("~/.quandrel-wine")


def wine_env(wineprefix=None, base=None):
    """The environment wine runs a Windows program in."""
    env = dict(os.environ if base is None else base)
    env.update(WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", WINEPREFIX=wineprefix or default_wineprefix())
    return env


def start_wine_server(wineprefix):
    """Starts the prefix's wine server and wine's system processes with nothing of ours open;
    returns once they are ready, at once when the server was running already."""
    env = wine_env(wineprefix)
    quiet = dict(env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.makedirs(env["WINEPREFIX"], exist_ok=True)
    # One harness at a time: until the system processes run, a program started elsewhere
    # would be the one to start them.
    with open(os.path.join(env["WINEPREFIX"], ".quandrel-server-lock"), "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        # The server writes what it finds wrong with a program to its own standard error, and
        # a program that it ends so ends with exit status 1 and nothing on its standard error:
        # the server's lines go to a file of the prefix (a file, unlike a pipe, is no end that
        # anyone waits for).
        with open(server_log(env["WINEPREFIX"]), "ab") as log:
            started = subprocess.run(["wineserver", "-p%d" % SERVER_PERSISTENCE_S], timeout=60,
                                     **dict(quiet, stderr=log))
        # Status 2: a server of the prefix is running.
        if started.returncode == 0:
            subprocess.run(WINE + ["cmd", "/c", "exit"], timeout=300, **quiet)


def server_log(wineprefix):
    """The file that the wine servers started here write their standard error to."""
    return os.path.join(wineprefix, "wineserver.log")


def server_log_tail(wineprefix, lines=3):
    """The last lines of the prefix's server log, for a report on a Windows program that failed."""
    try:
        with open(server_log(wineprefix), "rb") as f:
            return f.read().decode(errors="replace").strip().splitlines()[-lines:]
    except OSError:
        return []


def command(program, args=(), wineprefix=None):
    """The command line and environment that start PROGRAM with ARGS; for a Windows program
    the prefix's wine server is running when this returns."""
    if os.sep in program:
        program = os.path.abspath(program)
    if is_windows(program):
        start_wine_server(wineprefix or default_wineprefix())
        return WINE + [program] + list(args), wine_env(wineprefix)
    return [program] + list(args), dict(os.environ)


def popen(program, args=(), wineprefix=None, **kwargs):
    """Starts PROGRAM with subprocess.Popen (pipes and other options as given)."""
    cmd, env = command(program, args, wineprefix)
    return subprocess.Popen(cmd, env=env, **kwargs)


def run(program, args=(), wineprefix=None, **kwargs):
    """Runs PROGRAM to its end with subprocess.run."""
    cmd, env = command(program, args, wineprefix)
    return subprocess.run(cmd, env=env, **kwargs)


def init_wine(prefix):
    """Creates the wine prefix once, whichever harness asks first; 0 on success."""
    os.makedirs(prefix, exist_ok=True)
    with open(os.path.join(prefix, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.exists(os.path.join(prefix, _READY_MARKER)):
            return 0
        env = wine_env(prefix)
        r = subprocess.run(WINE + ["wineboot", "--init"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=300)
        subprocess.run(["wineserver", "-w"], env=env, timeout=300)
        if r.returncode != 0:
            print("wineboot --init failed with status %d" % r.returncode, file=sys.stderr)
            return 1
        with open(os.path.join(prefix, _READY_MARKER), "w") as f:
            f.write("ready\n")
    return 0


def bench_signatures():
    """{depth: nodes} of `quandrel-tools bench DEPTH`, the same in every build."""
    table = {}
    with open(os.path.join(HERE, "bench_signature.txt")) as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if len(words) == 2:
                table[int(words[0])] = int(words[1])
    return table


def bench_signature(depth):
    return bench_signatures()[int(depth)]


def main(argv):
    if len(argv) >= 2 and argv[0] == "run":
        cmd, env = command(argv[1], argv[2:])
        os.execvpe(cmd[0], cmd, env)
    if len(argv) == 2 and argv[0] == "init-wine":
        return init_wine(argv[1])
    if len(argv) == 2 and argv[0] == "signature":
        print(bench_signature(argv[1]))
        return 0
    print(__doc__.split("\n\n")[-1], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
