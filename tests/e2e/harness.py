"""The end-to-end suite's harness: the command line that chooses the
program and how it runs (natively, under valgrind's memcheck, on 64- or
32-bit Wine), the frozen and stepping clocks, the runaway limits, zones
compiled with zic, and what the cases compare (the usage error, a line, a
zone name on either system). The cases are in the *_cases.py modules beside
it; e2e.py runs them.

The options are read from the command line when this module is first
imported, so that the cases' skip conditions can use them.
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


def read_wine_settings():
    """tests/wine.env: (Wine's programs by their lower-case names, the
    environment every Wine run gets)."""
    programs, environment = {}, {}
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                        os.pardir, "wine.env")
    with open(path) as f:
        for text in f:
            name, equals, value = text.strip().partition("=")
            if equals and not name.startswith("#"):
                (programs if name.islower() else environment)[name] = value
    return programs, environment


WINE_PROGRAMS, WINE_ENVIRONMENT = read_wine_settings()
WINE_LOADER = WINE_PROGRAMS["wine_loader_32" if WINE32 else "wine_loader_64"]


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

HELP = "\n".join([
    "displays date and time",
    "\tSyntax: tolvex [-f format_string] [-u]",
    "\tArguments:",
    "\t\tf: display date using format defined by format_string",
    "\t\tu: display date using Greenwich Mean Time",
    "\tFormat string options:",
    "\t\t%a: Abbreviated weekday",
    "\t\t%A: Full weekday",
    "\t\t%b: Abbreviate month name",
    "\t\t%B: Full month name",
    "\t\t%C: First two digits of year",
    "\t\t%d: Day of month (01-31)",
    "\t\t%e: Day of month (1-31)",
    "\t\t%H: Hour in 24-hour format (00-23)",
    "\t\t%I: Hour in 12-hour format (01-12)",
    "\t\t%m: Month of year (01-12)",
    "\t\t%M: Minute (00-59)",
    "\t\t%n: Insert a newline",
    "\t\t%p: a.m. or p.m.",
    "\t\t%P: AM or PM",
    "\t\t%S: Second (00-60)",
    "\t\t%t: Insert a tab",
    "\t\t%w: Day of week (Sunday = 0)",
    "\t\t%y: Last two digits of year",
    "\t\t%Y: Four-digit-year",
    "\t\t%Z: Time Zone",
]).encode()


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


def wine_run_environment():
    """What a Wine run takes from the suite's environment: the prefix, the
    home folder and the settings of tests/wine.env."""
    return {key: os.environ[key]
            for key in ["WINEPREFIX", "HOME"] + list(WINE_ENVIRONMENT)
            if key in os.environ}


def wine_environment():
    """Sets up the private Wine prefix and its persistent server."""
    prefix = os.environ.setdefault(
        "WINEPREFIX", os.path.join(os.path.dirname(TOLVEX), "wineprefix"))
    os.environ.update(WINE_ENVIRONMENT)
    tools = os.path.join(prefix, "drive_c", "tools")
    os.makedirs(tools, exist_ok=True)
    shutil.copy(TOLVEX, os.path.join(tools, "tolvex.exe"))
    # The server and Wine's services start unfaked, before any test: see
    # wine-server. Under ctest they are already up.
    if not OPTIONS.wine_server_running:
        # A 64-bit program brings the services up faster than a 32-bit one.
        first = "hostname.exe" if WINE32 else TOLVEX
        subprocess.run([WINE_SERVER_SCRIPT, "start", first], check=True)


WINE_SERVER_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                  os.pardir, "wine-server")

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
        env.update(wine_run_environment())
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


WEEKDAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
            "Saturday", "Sunday"]
MONTHS = ["January", "February", "March", "April", "May", "June", "July",
          "August", "September", "October", "November", "December"]


def expected_line(format_string, t):
    """The line for `format_string` at the datetime `t`, read plainly."""
    hour12 = t.hour % 12 or 12
    year = str(t.year)
    texts = {
        "a": WEEKDAYS[t.weekday()][:3], "A": WEEKDAYS[t.weekday()],
        "b": MONTHS[t.month - 1][:3], "B": MONTHS[t.month - 1],
        "C": year[:2], "y": year[2:], "Y": year,
        "d": "%02d" % t.day, "e": str(t.day), "H": "%02d" % t.hour,
        "I": "%02d" % hour12, "m": "%02d" % t.month, "M": "%02d" % t.minute,
        "S": "%02d" % t.second, "p": "a.m." if t.hour < 12 else "p.m.",
        "P": "AM" if t.hour < 12 else "PM", "w": str((t.weekday() + 1) % 7),
        "n": "\n", "t": "\t",
    }
    out, i = "", 0
    while i < len(format_string):
        if format_string[i] != "%":
            out += format_string[i]
        elif i + 1 < len(format_string):
            i += 1
            out += texts.get(format_string[i], format_string[i])
        i += 1
    return out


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
        wine_environment()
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
            subprocess.run([WINE_SERVER_SCRIPT, "stop"])
    sys.exit(exit_status)
