"""The end-to-end suite's harness: the command line that chooses the
program and how it runs (natively, under valgrind's memcheck, on 64- or
32-bit Wine), the frozen and stepping clocks, the runaway limits, zones
compiled with zic, and what the cases compare (the usage error, a line, a
zone name on either system). The cases are in the *_cases.py modules beside
it; e2e.py runs them.

The options are read from the command line when this module is first
imported, so that the cases' skip conditions can use them. Wine's part is
in wine.py, the texts the cases expect in expected_text.py. What is left is
longer than the other modules for one reason: run() covers every way the
program runs (natively, under memcheck, on Wine, through qemu, on the host,
frozen or stepping clock), so that every case runs in each of them.
"""

import argparse
import calendar
import datetime
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zoneinfo

import runs
import wine
from expected_text import HELP
from faketime import faketime_library

parser = argparse.ArgumentParser()
parser.add_argument("tolvex")
parser.add_argument("--fail-malloc", help="allocation-failure library")
parser.add_argument("--step-clock", help="library of a clock that moves on "
                    "a second at every reading")
parser.add_argument("--interrupted-write", help="library that interrupts "
                    "every write")
parser.add_argument("--memcheck", action="store_true",
                    help="run every tolvex under valgrind's memcheck")
parser.add_argument("--wine", action="store_true",
                    help="run a Windows tolvex.exe on Wine")
parser.add_argument("--wine32", action="store_true",
                    help="run the 32-bit tolvex.exe on 32-bit Wine (Win32Exe, "
                    "WindowsConsole)")
parser.add_argument("--wine-server-running", action="store_true",
                    help="with --wine: the persistent Wine server is up")
parser.add_argument("--clock", help="frozen clock to preload instead of "
                    "libfaketime: the step-clock library, standing still")
parser.add_argument("--emulator", help="qemu-user command line that runs "
                    "the program (a cross build), as one argument")
parser.add_argument("--shard", default="1/1", metavar="K/N",
                    help="run the K-th of N equal shares of the tests")
OPTIONS, UNITTEST_ARGS = parser.parse_known_args()
TOLVEX = os.path.abspath(OPTIONS.tolvex)
FAIL_MALLOC, STEP_CLOCK, INTERRUPTED_WRITE, FROZEN_CLOCK = (
    path and os.path.abspath(path) for path in
    (OPTIONS.fail_malloc, OPTIONS.step_clock, OPTIONS.interrupted_write,
     OPTIONS.clock))
# qemu-user passes the environment, LD_PRELOAD included, to the program;
# its -0 sets the program's argv[0].
EMULATOR = shlex.split(OPTIONS.emulator or "")
MEMCHECK = OPTIONS.memcheck
WINE32 = OPTIONS.wine32
WINE = OPTIONS.wine or WINE32


WINE_LOADER = wine.PROGRAMS["wine_loader_32" if WINE32 else "wine_loader_64"]


# On Wine the library goes into the wine64 loader, which runs the program.
FAKETIME = faketime_library(WINE_LOADER if WINE else TOLVEX)
# The library that freezes the clock: the one given, else libfaketime.
FREEZER = FROZEN_CLOCK or FAKETIME

# Runs happen in a folder with files that a wildcard would match.
WORKDIR = tempfile.mkdtemp(prefix="tolvex-e2e-")
for name in ("a.txt", "b.txt"):
    open(os.path.join(WORKDIR, name), "w").close()

# Under Wine the program runs from C:\tools, named as typed there.
WINE_NAME = "C:\\tools\\tolvex.exe"
if MEMCHECK:
    PROGRAM_NAME = TOLVEX  # valgrind passes the path as argv[0]
elif WINE:
    PROGRAM_NAME = WINE_NAME
else:
    PROGRAM_NAME = "tolvex"

def utc(text):
    """Seconds since the epoch for 'YYYY-MM-DD HH:MM:SS' read as UTC."""
    return calendar.timegm(time.strptime(text, "%Y-%m-%d %H:%M:%S"))


def text_mode(data):
    """What leaves the process for `data` written in text mode."""
    return data.replace(b"\n", b"\r\n") if WINE else data


def usage_error(program_name=None):
    if program_name is None:
        program_name = PROGRAM_NAME
    if isinstance(program_name, str):
        program_name = program_name.encode()
    return (1, b"", b"Error: Usage: " + program_name + b" " + HELP + b"\n")


def line(text):
    return (0, (text.encode() if isinstance(text, str) else text) + b"\n",
            b"")


def zone(native_name, windows_name):
    """A %Z text: the C library's abbreviation, or Windows' name on Wine."""
    return windows_name if WINE else native_name


def forget_faketime_names(pid):
    """libfaketime names a semaphore and a shared-memory object after the
    process that loads it first, and removes them when that process exits.
    One that replaces itself by another program instead (valgrind's launcher
    script, the wine64 loader) leaves them behind in /dev/shm."""
    for name in ("sem.faketime_sem_%d" % pid, "faketime_shm_%d" % pid):
        try:
            os.unlink(os.path.join("/dev/shm", name))
        except FileNotFoundError:
            pass


def run(args, at="2004-01-05 09:07:03", tz="UTC", argv0="tolvex",
        stdout=None, preload=None, command=None, freeze=True, step=False,
        extra_env=None):
    """Runs tolvex with `args` at the UTC instant `at` in zone `tz`;
    returns (status, stdout bytes, stderr bytes). With `step`, the clock
    starts at `at` and each reading of it moves it on by a second (the
    step-clock library's). With `freeze` false the clock is the host's and
    `at` is ignored. An instant before 1970 needs `tz` a zone name; `tz`
    None leaves TZ unset."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
    if tz is not None:
        env["TZ"] = tz
    clock = None
    if step:
        clock = STEP_CLOCK
        env["STEP_CLOCK_START"] = str(utc(at))
    elif freeze and FROZEN_CLOCK:
        clock = FROZEN_CLOCK
        env.update({"STEP_CLOCK_START": str(utc(at)), "STEP_CLOCK_STEP": "0"})
    elif freeze:
        clock = FAKETIME
        if utc(at) >= 0:
            env.update({"FAKETIME_FMT": "%s", "FAKETIME": str(utc(at))})
        else:
            # libfaketime reads %s without a sign. It reads the default
            # format as local time in the program's zone.
            local = datetime.datetime.fromtimestamp(utc(at),
                                                    zoneinfo.ZoneInfo(tz))
            env["FAKETIME"] = local.strftime("%Y-%m-%d %H:%M:%S")
    env["LD_PRELOAD"] = ":".join(filter(None, [clock, preload]))
    executable = TOLVEX
    if WINE:
        env.update(wine.run_environment())
        # Wine waits on the monotonic clock, which must keep moving; faked
        # file times would make it rebuild its prefix at every run.
        env.update({"FAKETIME_DONT_FAKE_MONOTONIC": "1", "NO_FAKE_STAT": "1"})
        argv = [WINE_LOADER, WINE_NAME]
        executable = None
    else:
        if "ASAN_OPTIONS" in os.environ:
            env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"]
            env["UBSAN_OPTIONS"] = os.environ.get("UBSAN_OPTIONS", "")
        argv = [argv0]
        if EMULATOR:
            argv = EMULATOR + ["-0", argv0, TOLVEX]
            executable = None
        if MEMCHECK:
            argv = ["valgrind", "-q", "--error-exitcode=1", "--leak-check=full",
                    TOLVEX]
            executable = None
    env.update(extra_env or {})
    if command:
        argv, args, executable = command, [], None
    # Output goes to files, where the limit on their size applies.
    with tempfile.TemporaryFile(dir=WORKDIR) as out, \
            tempfile.TemporaryFile(dir=WORKDIR) as err:
        process = subprocess.Popen(
            argv + list(args), executable=executable, env=env, cwd=WORKDIR,
            stdout=out if stdout is None else stdout, stderr=err,
            preexec_fn=runs.limit_resources)
        status = process.wait()
        if clock == FAKETIME:
            forget_faketime_names(process.pid)
        out.seek(0)
        err.seek(0)
        return (status, out.read(), err.read())


def compile_zones(source):
    """Compiles zone source text (bytes) with zic into a new folder in the
    work folder, and returns the folder. zic's warnings (abbreviations that
    are not POSIX's, say) are dropped."""
    folder = tempfile.mkdtemp(dir=WORKDIR)
    path = os.path.join(folder, "zones")
    with open(path, "wb") as f:
        f.write(source)
    zic = shutil.which("zic", path=os.defpath + ":/usr/sbin:/sbin")
    subprocess.run([zic, "-d", folder, path], check=True,
                   stderr=subprocess.DEVNULL)
    return folder


def native(test):
    """For tests that need to choose argv[0] or preload a library."""
    return unittest.skipIf(WINE or MEMCHECK,
                           "needs the bare program")(test)


class Case(unittest.TestCase):

    def check(self, cases):
        """Runs (args, [options,] expected) cases."""
        for case in cases:
            args, expected = case[0], case[-1]
            options = case[1] if len(case) == 3 else {}
            with self.subTest(args=args, **options):
                status, out, err = expected
                self.assertEqual(run(args, **options),
                                 (status, text_mode(out), text_mode(err)))


def run_on_host_clock(args, tz, clock):
    """Runs tolvex on the host's clock; returns (status, stdout, stderr,
    instants): every second the run may have read, shown in `clock`. They
    are counted in UTC, so that a change to or from daylight time during the
    run is shown right."""
    (status, out, err), seconds = runs.on_host_clock(
        lambda: run(args, tz=tz, freeze=False))
    instants = [datetime.datetime.fromtimestamp(s, clock) for s in seconds]
    return status, out, err, instants


def flatten(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from flatten(test)
        else:
            yield test


def main(module, cases_32bit):
    """Runs the tests named on the command line, or every test of `module`
    (on 32-bit Wine, those of the classes `cases_32bit`), the shard's
    share."""
    # The 32-bit runs read the host clock.
    if FAKETIME is None and not WINE32 and not FROZEN_CLOCK:
        sys.exit("e2e.py: needs libfaketime for the architecture of %s "
                 "(Debian package faketime, or libfaketime:ARCH)"
                 % (WINE_LOADER if WINE else TOLVEX))
    if WINE:
        wine.set_up(TOLVEX, WINE32, OPTIONS.wine_server_running)
    shard, shards = (int(n) for n in OPTIONS.shard.split("/"))
    loader = unittest.TestLoader()
    if UNITTEST_ARGS:
        chosen = loader.loadTestsFromNames(UNITTEST_ARGS, module)
    elif WINE32:
        chosen = unittest.TestSuite(
            loader.loadTestsFromTestCase(case) for case in cases_32bit)
    else:
        chosen = loader.loadTestsFromModule(module)
    tests = [test for n, test in enumerate(flatten(chosen))
             if n % shards == shard - 1]
    try:
        result = unittest.TextTestRunner(verbosity=2).run(
            unittest.TestSuite(tests))
        exit_status = 0 if result.wasSuccessful() and tests else 1
    finally:
        shutil.rmtree(WORKDIR, ignore_errors=True)
        if WINE and not OPTIONS.wine_server_running:
            wine.stop_server()
    sys.exit(exit_status)
