"""Starting the engine's programs from the test harnesses: a Windows program (ending in
".exe") runs under wine in the given prefix, any other program as it is.

The wine server of a prefix is started here, on its own, before a Windows program starts. A
program that finds no server running starts one itself, and that server keeps the program's
standard error (it moves its standard input and output to /dev/null, not its standard error)
until it ends, which it does only when no program of the prefix has run for a while. A
harness reading the program's standard error to its end then waits for the server, for as
long as other programs keep it running: a program that has long ended looks like one that
hangs.

The first program of a new server also starts wine's own system processes (services.exe,
winedevice.exe and others), which keep that program's standard handles, and so its pipes,
until the server ends: that first program is a harmless one started here as well, with
nothing of ours open.
"""

import fcntl
import os
import subprocess

WINE_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}
# How long the server started here stays after the last program of the prefix has ended:
# longer than any pause of a harness between two programs.
SERVER_PERSISTENCE_S = 30


def is_windows(program):
    return program.endswith(".exe")


def start_wine_server(wineprefix):
    """Starts the prefix's wine server and wine's system processes with nothing of ours open;
    returns once they are ready, at once when the server was running already."""
    env = dict(os.environ, WINEPREFIX=wineprefix, **WINE_ENV)
    quiet = dict(env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # One harness at a time: until the system processes run, a program started elsewhere
    # would be the one to start them.
    with open(os.path.join(wineprefix, ".quandrel-server-lock"), "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        # Status 2: a server of the prefix is running.
        if subprocess.run(["wineserver", "-p%d" % SERVER_PERSISTENCE_S], timeout=60, **quiet).returncode == 0:
            subprocess.run(["wine", "cmd", "/c", "exit"], timeout=300, **quiet)


def command(program, args, wineprefix):
    """The command line and environment that run the program with these arguments; for a
    Windows program the prefix's wine server is running when this returns."""
    env = dict(os.environ)
    if not is_windows(program):
        return [program] + list(args), env
    start_wine_server(wineprefix)
    env.update(WINEPREFIX=wineprefix, **WINE_ENV)
    return ["wine", program] + list(args), env
