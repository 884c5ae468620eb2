"""Wine for the end-to-end suite: its one launcher (tests/wine-run), the
environment a run takes from the suite's, the program put in the prefix, and
the persistent server that the runs share, which tests/wine-server starts
and stops."""

import fcntl
import os
import shutil
import subprocess

import runs

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir)
RUN = os.path.normpath(os.path.join(TESTS, "wine-run"))
SERVER_SCRIPT = os.path.normpath(os.path.join(TESTS, "wine-server"))


def run_environment():
    """What a Wine run takes from the suite's environment: the home folder,
    and Wine's variables (the prefix, and those tests/wine-run reads from
    its caller), but for WINEDEBUG: Wine's messages would be among the
    output that the cases compare."""
    return {key: value for key, value in os.environ.items()
            if key == "HOME" or key.startswith("WINE") and key != "WINEDEBUG"}


def install(exe, folder):
    """Puts `exe` in `folder` (of the prefix's drive C) as tolvex.exe, in
    one step: processes of the suite that run side by side in one prefix
    may be starting the copy that is there."""
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, "tolvex.exe")
    partial = "%s.%d" % (target, os.getpid())
    shutil.copy(exe, partial)
    os.replace(partial, target)


def drive_c(*parts):
    return os.path.join(os.environ["WINEPREFIX"], "drive_c", *parts)


def prefix(exe, server_running):
    """Names the prefix in WINEPREFIX, unless it names one already: under
    ctest, wineprefix beside `exe` (the one ctest's server runs in); run by
    hand, wineprefix-by-hand. A suite run by hand starts a server of its
    own, which ends any other server of the prefix, and with it every Wine
    run in progress there: a run that loses its server ends without its
    output."""
    default = "wineprefix" if server_running else "wineprefix-by-hand"
    return os.environ.setdefault(
        "WINEPREFIX", os.path.join(os.path.dirname(exe), default))


def hold_prefix(path):
    """Holds the prefix `path` for a suite run by hand, for as long as the
    returned file is open: a second suite run by hand in the same prefix
    stops at once."""
    lock = open(path.rstrip("/") + ".lock", "w")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        lock.close()
        raise SystemExit("e2e: another suite is running in the Wine prefix %s"
                         % path)
    return lock


def start_server():
    """Starts the persistent server, and Wine's services with it, without
    the frozen clock (see wine-server), making the prefix if it is new."""
    runs.run_limited([SERVER_SCRIPT, "start"], check=True,
                     stdin=subprocess.DEVNULL,
                     file_bytes=runs.PREFIX_FILE_BYTES)


def stop_server():
    runs.run_limited([SERVER_SCRIPT, "stop"], stdin=subprocess.DEVNULL)
