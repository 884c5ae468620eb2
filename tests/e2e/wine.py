"""Wine for the end-to-end suite: its programs and the environment of every
run, as tests/wine.env sets them, and the persistent server that the runs
share, which tests/wine-server starts and stops."""

import ctypes
import fcntl
import os
import shutil
import subprocess
import sys

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir)
SERVER_SCRIPT = os.path.join(TESTS, "wine-server")


def read_settings():
    """tests/wine.env: (the programs that run Wine, by their lower-case
    names; the environment every Wine run gets)."""
    programs, environment = {}, {}
    with open(os.path.join(TESTS, "wine.env")) as f:
        for text in f:
            name, equals, value = text.strip().partition("=")
            if equals and not name.startswith("#"):
                (programs if name.islower() else environment)[name] = value
    return programs, environment


PROGRAMS, ENVIRONMENT = read_settings()


def run_environment():
    """What a Wine run takes from the suite's environment: the prefix, the
    home folder and the settings of tests/wine.env."""
    return {key: os.environ[key]
            for key in ["WINEPREFIX", "HOME"] + list(ENVIRONMENT)
            if key in os.environ}


def install(exe, folder):
    """Puts `exe` in `folder` (of the prefix's drive C) as tolvex.exe, in
    one step: shares of the suite that run side by side in one prefix may
    be starting the copy that is there."""
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, "tolvex.exe")
    partial = "%s.%d" % (target, os.getpid())
    shutil.copy(exe, partial)
    os.replace(partial, target)


# The kernel's personality flag that turns its address randomisation off.
ADDR_NO_RANDOMIZE = 0x0040000


def turn_off_address_randomisation():
    """Every program this process starts from now on starts with the
    kernel's address randomisation off, as setarch -R would start it: see
    tests/wine.env. (The process itself keeps the layout it has.)"""
    libc = ctypes.CDLL(None, use_errno=True)
    persona = libc.personality(0xFFFFFFFF)
    if persona == -1 or libc.personality(persona | ADDR_NO_RANDOMIZE) == -1:
        error = ctypes.get_errno()
        raise OSError(error, "personality: " + os.strerror(error))


# A suite run by hand holds its prefix for as long as it runs.
_hand_run_lock = None


def set_up(exe, is_32bit, server_running, folder="tools"):
    """Sets up the private Wine prefix, puts `exe` in it as
    C:\\FOLDER\\tolvex.exe, and starts the persistent server unless it is
    `server_running` already (under ctest, in the prefix ctest names).
    Every Wine run the suite starts from then on starts with the address
    randomisation off (tests/wine.env).

    A suite run by hand starts a server of its own, which ends any other
    server of the prefix, and with it every Wine run in progress there: a
    run that loses its server ends without its output. So by hand
    the prefix is not ctest's (wineprefix beside `exe`) but one of its own,
    wineprefix-by-hand, unless WINEPREFIX names one, and the suite holds it
    alone: a second suite run by hand in the same prefix stops at once."""
    global _hand_run_lock
    turn_off_address_randomisation()
    default = "wineprefix" if server_running else "wineprefix-by-hand"
    prefix = os.environ.setdefault(
        "WINEPREFIX", os.path.join(os.path.dirname(exe), default))
    os.environ.update(ENVIRONMENT)
    if not server_running:
        _hand_run_lock = open(prefix.rstrip("/") + ".lock", "w")
        try:
            fcntl.flock(_hand_run_lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            sys.exit("e2e.py: another suite is running in the Wine prefix %s"
                     % prefix)
    install(exe, os.path.join(prefix, "drive_c", folder))
    # The server and Wine's services start unfaked, before any test: see
    # wine-server.
    if not server_running:
        # A 64-bit program brings the services up faster than a 32-bit one.
        first = "hostname.exe" if is_32bit else exe
        subprocess.run([SERVER_SCRIPT, "start", first], check=True)


def stop_server():
    subprocess.run([SERVER_SCRIPT, "stop"])
