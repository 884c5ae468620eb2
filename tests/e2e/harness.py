"""The end-to-end suite's harness: the command line that chooses the
program and how it runs (natively, under valgrind's memcheck, on 64- or
32-bit Wine, through qemu), the frozen and stepping clocks, the runaway
limits, zones compiled with zic, and what the cases compare (the usage
error, a line, a zone name on either system). The cases are in the
*_cases.py modules beside it, which main() finds and runs; e2e.py is the
command.

Importing this module reads no command line and makes no folder: main()
reads the options and sets the values below before it imports the case
modules, so that their skip conditions see them. Until then they are those
of a native run. Wine's part is in wine.py, the texts the cases expect in
expected_text.py.
"""

import argparse
import calendar
import datetime
import glob
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import types
import unittest
import zoneinfo

import runs
import wine
from expected_text import HELP
from faketime import faketime_library

# Set by main() from the command line: the program, the libraries given to
# preload (None when not given), how the program runs, and the folder the
# runs happen in.
OPTIONS = None
TOLVEX = None
FAIL_MALLOC = STEP_CLOCK = INTERRUPTED_WRITE = FROZEN_CLOCK = None
# qemu-user's command line, for a cross build: it passes the environment,
# LD_PRELOAD included, to the program; its -0 sets the program's argv[0].
EMULATOR = []
MEMCHECK = WINE = WINE32 = False
# The Wine loader, and the library preloaded into every run of it (None
# when not given).
WINE_LOADER = WINE_PRELOAD = None
# libfaketime for the program (on Wine, for the loader that runs it), and
# the library that freezes the clock: the one given, else libfaketime.
FAKETIME = FREEZER = None
# Runs happen in a folder with files that a wildcard would match.
WORKDIR = None
# Under Wine the program runs from C:\tools (or the folder given), named as
# typed there.
WINE_NAME = "C:\\tools\\tolvex.exe"
PROGRAM_NAME = "tolvex"


def parse_options(argv):
    """(options, the arguments left for unittest: test names)."""
    parser = argparse.ArgumentParser(prog="e2e.py")
    parser.add_argument("tolvex")
    parser.add_argument("--fail-malloc", help="allocation-failure library")
    parser.add_argument("--step-clock", help="library of a clock that moves "
                        "on a second at every reading")
    parser.add_argument("--interrupted-write", help="library that "
                        "interrupts every write")
    parser.add_argument("--memcheck", action="store_true",
                        help="run every tolvex under valgrind's memcheck")
    parser.add_argument("--wine", action="store_true",
                        help="run a Windows tolvex.exe on Wine")
    parser.add_argument("--wine32", action="store_true",
                        help="run the 32-bit tolvex.exe on 32-bit Wine")
    parser.add_argument("--wine-server-running", action="store_true",
                        help="with --wine: the persistent Wine server is up")
    parser.add_argument("--wine-folder", default="tools",
                        help="with --wine: the folder of C:\\ the program "
                        "is put in (default tools)")
    parser.add_argument("--clock", help="frozen clock to preload instead of "
                        "libfaketime: the step-clock library, standing still "
                        "(on Wine, one built for the loader)")
    parser.add_argument("--wine-preload", help="with --wine32: a library "
                        "to preload into every run of the Wine loader (where "
                        "qemu runs it, qemu_fixed_noreplace.cc's)")
    parser.add_argument("--emulator", help="qemu-user command line that runs "
                        "the program (a cross build), as one argument")
    parser.add_argument("--shard", default="1/1", metavar="K/N",
                        help="run the K-th of N equal shares of the tests")
    return parser.parse_known_args(argv)


def configure(options):
    """Sets the module's values from `options`."""
    global OPTIONS, TOLVEX, FAIL_MALLOC, STEP_CLOCK, INTERRUPTED_WRITE
    global FROZEN_CLOCK, EMULATOR, MEMCHECK, WINE, WINE32, WINE_LOADER
    global WINE_PRELOAD, FAKETIME, FREEZER, WINE_NAME, PROGRAM_NAME
    OPTIONS = options
    TOLVEX = os.path.abspath(options.tolvex)
    (FAIL_MALLOC, STEP_CLOCK, INTERRUPTED_WRITE, FROZEN_CLOCK,
     WINE_PRELOAD) = (
        path and os.path.abspath(path) for path in
        (options.fail_malloc, options.step_clock, options.interrupted_write,
         options.clock, options.wine_preload))
    EMULATOR = shlex.split(options.emulator or "")
    MEMCHECK = options.memcheck
    WINE32 = options.wine32
    WINE = options.wine or WINE32
    WINE_LOADER = wine.PROGRAMS["wine_loader_32" if WINE32
                                else "wine_loader_64"]
    FAKETIME = faketime_library(WINE_LOADER if WINE else TOLVEX)
    FREEZER = FROZEN_CLOCK or FAKETIME
    WINE_NAME = "C:\\%s\\tolvex.exe" % options.wine_folder
    if MEMCHECK:
        PROGRAM_NAME = TOLVEX  # valgrind passes the path as argv[0]
    elif WINE:
        PROGRAM_NAME = WINE_NAME
    else:
        PROGRAM_NAME = "tolvex"


def make_workdir():
    """Makes the folder the runs happen in: WORKDIR."""
    global WORKDIR
    WORKDIR = tempfile.mkdtemp(prefix="tolvex-e2e-")
    for name in ("a.txt", "b.txt"):
        open(os.path.join(WORKDIR, name), "w").close()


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


def frozen_clock(at, tz, freeze, step):
    """How the clock is set for a run at the UTC instant `at` in zone `tz`:
    (the library to preload, the environment it reads). See run()."""
    if step:
        return STEP_CLOCK, {"STEP_CLOCK_START": str(utc(at))}
    if not freeze:
        return None, {}
    if FROZEN_CLOCK:
        return FROZEN_CLOCK, {"STEP_CLOCK_START": str(utc(at)),
                              "STEP_CLOCK_STEP": "0"}
    if utc(at) >= 0:
        return FAKETIME, {"FAKETIME_FMT": "%s", "FAKETIME": str(utc(at))}
    # libfaketime reads %s without a sign. It reads the default format as
    # local time in the program's zone, which must then be a zone name.
    local = datetime.datetime.fromtimestamp(utc(at), zoneinfo.ZoneInfo(tz))
    return FAKETIME, {"FAKETIME": local.strftime("%Y-%m-%d %H:%M:%S")}


def launcher(argv0):
    """How the program is started: (the command line before its arguments,
    the file to execute when that is not its first word, the environment
    the launcher adds)."""
    if WINE:
        # Wine waits on the monotonic clock, which must keep moving; faked
        # file times would make it rebuild its prefix at every run.
        env = wine.run_environment()
        env.update({"FAKETIME_DONT_FAKE_MONOTONIC": "1", "NO_FAKE_STAT": "1"})
        return [WINE_LOADER, WINE_NAME], None, env
    env = {}
    if "ASAN_OPTIONS" in os.environ:  # a sanitizer build's, from ctest
        env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"]
        env["UBSAN_OPTIONS"] = os.environ.get("UBSAN_OPTIONS", "")
    if MEMCHECK:
        return (["valgrind", "-q", "--error-exitcode=1", "--leak-check=full",
                 TOLVEX], None, env)
    if EMULATOR:
        return EMULATOR + ["-0", argv0, TOLVEX], None, env
    return [argv0], TOLVEX, env


def run(args, at="2004-01-05 09:07:03", tz="UTC", argv0="tolvex",
        stdout=None, preload=None, command=None, freeze=True, step=False,
        extra_env=None):
    """Runs tolvex with `args` at the UTC instant `at` in zone `tz`;
    returns (status, stdout bytes, stderr bytes). With `step`, the clock
    starts at `at` and each reading of it moves it on by a second (the
    step-clock library's). With `freeze` false the clock is the host's and
    `at` is ignored. An instant before 1970 needs `tz` a zone name; `tz`
    None leaves TZ unset. `command`, when given, is run instead of the
    program, with the same clock and environment."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
    if tz is not None:
        env["TZ"] = tz
    clock, clock_env = frozen_clock(at, tz, freeze, step)
    env.update(clock_env)
    argv, executable, launcher_env = launcher(argv0)
    if command:
        argv, args, executable = command, [], None
    # The Wine loader's own library goes only to the loader: a 64-bit
    # program would complain of a 32-bit one on standard error.
    loader_preload = WINE_PRELOAD if argv[0] == WINE_LOADER else None
    env["LD_PRELOAD"] = ":".join(filter(None, [clock, preload,
                                               loader_preload]))
    env.update(launcher_env)
    env.update(extra_env or {})
    # Output goes to files, where the limit on their size applies.
    with tempfile.TemporaryFile(dir=WORKDIR) as out, \
            tempfile.TemporaryFile(dir=WORKDIR) as err:
        status, pid = runs.run_limited(
            argv + list(args), executable=executable, env=env, cwd=WORKDIR,
            stdout=out if stdout is None else stdout, stderr=err)
        if clock == FAKETIME:
            forget_faketime_names(pid)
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


def case_modules():
    """Imports every *_cases.py module beside this one; returns a module
    that holds their classes of cases, so that a test is chosen by
    Class.test. They must not have been imported before the options were
    read: their skip conditions would have seen a native run's values."""
    folder = os.path.dirname(os.path.abspath(__file__))
    names = sorted(os.path.basename(path)[:-3]
                   for path in glob.glob(os.path.join(folder, "*_cases.py")))
    early = [name for name in names if name in sys.modules]
    if early:
        sys.exit("e2e.py: %s imported before the options were read"
                 % ", ".join(early))
    cases = types.ModuleType("cases")
    for name in names:
        module = __import__(name)
        for attribute, value in vars(module).items():
            if (isinstance(value, type)
                    and issubclass(value, unittest.TestCase)
                    and value.__module__ == name):
                setattr(cases, attribute, value)
    return cases


def chosen_tests(cases, names, shard):
    """The tests `names` chose (all when none), the shard's share of them:
    every N-th from the K-th on, for `shard` "K/N"."""
    k, n = (int(number) for number in shard.split("/"))
    loader = unittest.TestLoader()
    chosen = (loader.loadTestsFromNames(names, cases) if names
              else loader.loadTestsFromModule(cases))
    return [test for i, test in enumerate(flatten(chosen)) if i % n == k - 1]


def main(argv=None):
    """Reads the options, sets up the work folder (and Wine's prefix), and
    runs the tests named on the command line, or every case, the shard's
    share of them."""
    options, names = parse_options(sys.argv[1:] if argv is None else argv)
    configure(options)
    if FREEZER is None:
        sys.exit("e2e.py: needs libfaketime for the architecture of %s "
                 "(Debian package faketime, or libfaketime:ARCH), or --clock"
                 % (WINE_LOADER if WINE else TOLVEX))
    make_workdir()  # before the case modules, which may import WORKDIR
    try:
        tests = chosen_tests(case_modules(), names, options.shard)
        if WINE:
            wine.set_up(TOLVEX, WINE32, options.wine_server_running,
                        options.wine_folder)
        result = unittest.TextTestRunner(verbosity=2).run(
            unittest.TestSuite(tests))
        exit_status = 0 if result.wasSuccessful() and tests else 1
    finally:
        shutil.rmtree(WORKDIR, ignore_errors=True)
        if WINE and not options.wine_server_running:
            wine.stop_server()
    sys.exit(exit_status)
