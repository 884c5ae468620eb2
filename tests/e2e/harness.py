"""The end-to-end suite's harness: how the program under test runs (natively,
under valgrind's memcheck, on 64- or 32-bit Wine, through qemu), always
through runs.run_limited and, unless a case asks for the host's clock, under
the project's frozen clock; zones compiled with zic; and what the cases
compare (a line, the usage error, a zone name on either system), with
failures that show the row at once.

conftest.py reads the suite's options into a Target, which every case
reaches as self.tolvex (a class of Case) or as the fixture `tolvex`.
Wine's part is in wine.py, the texts the cases expect in expected_text.py.
"""

import calendar
import datetime
import fcntl
import os
import pty
import shlex
import shutil
import struct
import subprocess
import tempfile
import termios
import time
import unittest

import pytest

import runs
import wine
from expected_text import HELP
from terminal import terminal_screen

DEFAULT_INSTANT = "2004-01-05 09:07:03"  # a Monday


def skip_on(*traits, reason):
    """Marks a case or class that cannot run where the program runs with any
    of `traits`: "wine", "wine32", "memcheck", "emulated" (qemu-user)."""
    return pytest.mark.skip_on(*traits, reason=reason)


def only_on(*traits, reason):
    """Marks a case or class that runs only where the program runs with one
    of `traits`."""
    return pytest.mark.only_on(*traits, reason=reason)


# For cases that choose argv[0] or preload a library of their own.
native = skip_on("wine", "memcheck", reason="needs the bare program")


def utc(text):
    """Seconds since the epoch for 'YYYY-MM-DD HH:MM:SS' read as UTC."""
    return calendar.timegm(time.strptime(text, "%Y-%m-%d %H:%M:%S"))


# Stands, in an expected result, for the usage message under the name the
# program has where it runs: see Target.expected.
USAGE_MESSAGE = object()


def usage_text(program_name):
    if isinstance(program_name, str):
        program_name = program_name.encode()
    return b"Error: Usage: " + program_name + b" " + HELP + b"\n"


def usage_error(program_name=None):
    return (1, b"", USAGE_MESSAGE if program_name is None
            else usage_text(program_name))


def line(text):
    return (0, (text.encode() if isinstance(text, str) else text) + b"\n",
            b"")


class Target:
    """How the program under test runs: made once per process from the
    suite's options (conftest.py). `traits` are what skip_on and only_on
    match."""

    def __init__(self, options):
        self.options = options
        self.program = os.path.abspath(options.tolvex)
        self.clock = os.path.abspath(options.clock)
        self.interrupted_write, self.fail_malloc = (
            path and os.path.abspath(path)
            for path in (options.interrupted_write, options.fail_malloc))
        self.memcheck = options.memcheck
        self.wine_bits = options.wine  # None, "32" or "64"
        self.wine = self.wine_bits is not None
        # qemu-user's command line, for a cross build: it passes the
        # environment, LD_PRELOAD included, to the program; its -0 sets the
        # program's argv[0].
        self.emulator = shlex.split(options.emulator or "")
        self.traits = set()
        if self.wine:
            self.traits.add("wine")
            if self.wine_bits == "32":
                self.traits.add("wine32")
        if self.memcheck:
            self.traits.add("memcheck")
        if self.emulator:
            self.traits.add("emulated")
        # Under Wine the program runs from C:\tools (or the folder given),
        # named as typed there.
        self.wine_name = "C:\\%s\\tolvex.exe" % options.wine_folder
        if self.memcheck:
            self.program_name = self.program  # valgrind passes the path
        elif self.wine:
            self.program_name = self.wine_name
        else:
            self.program_name = "tolvex"
        # Runs happen in a folder with files that a wildcard would match.
        self.workdir = tempfile.mkdtemp(prefix="tolvex-e2e-")
        for name in ("a.txt", "b.txt"):
            open(os.path.join(self.workdir, name), "w").close()

    def remove_workdir(self):
        shutil.rmtree(self.workdir, ignore_errors=True)

    # What the cases expect.

    def text_mode(self, data):
        """What leaves the process for `data` written in text mode."""
        return data.replace(b"\n", b"\r\n") if self.wine else data

    def zone(self, native_name, windows_name):
        """A %Z text: the C library's abbreviation, or Windows' name."""
        return windows_name if self.wine else native_name

    def expected(self, result):
        """(status, stdout, stderr) as this target's run gives them: text
        mode, and the usage message with the program's name."""
        status, out, err = result
        if err is USAGE_MESSAGE:
            err = usage_text(self.program_name)
        return status, self.text_mode(out), self.text_mode(err)

    # How it runs.

    def wine_command(self, *argv):
        """The command that starts `argv` on the target's Wine: a Windows
        program and its arguments, or one of Wine's own."""
        return [wine.RUN, self.wine_bits] + list(argv)

    def command_by_path(self):
        """The command that starts the program by its path, for a case's own
        command (a shell's exec) to end in: through tests/wine-run on Wine,
        through qemu-user in a cross build. (Not under valgrind: such cases
        skip memcheck.)"""
        if self.wine:
            return self.wine_command(self.wine_name)
        return self.emulator + [self.program]

    def program_command(self, argv0="tolvex"):
        """(the command line that starts the program, before its
        arguments; the file to execute when that is not its first word)."""
        if self.wine:
            return self.wine_command(self.wine_name), None
        if self.memcheck:
            return (["valgrind", "-q", "--error-exitcode=1",
                     "--leak-check=full", self.program], None)
        if self.emulator:
            return self.emulator + ["-0", argv0, self.program], None
        return [argv0], self.program

    def environment(self, tz, at, step, preload, extra_env):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
        if tz is not None:
            env["TZ"] = tz
        if self.wine:
            env.update(wine.run_environment())
        elif "ASAN_OPTIONS" in os.environ:  # a sanitizer build's, from ctest
            env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"]
            env["UBSAN_OPTIONS"] = os.environ.get("UBSAN_OPTIONS", "")
        libraries = [preload]
        if at is not None:
            libraries.insert(0, self.clock)
            env["STEP_CLOCK_START"] = str(at if isinstance(at, int)
                                          else utc(at))
            env["STEP_CLOCK_STEP"] = "1" if step else "0"
        # On Wine, the libraries go to the loader, which runs the program
        # (tests/wine-run).
        env["WINE_LOADER_PRELOAD" if self.wine else "LD_PRELOAD"] = \
            ":".join(filter(None, libraries))
        env.update(extra_env or {})
        return env

    def run(self, args, at=DEFAULT_INSTANT, tz="UTC", argv0="tolvex",
            stdout=None, preload=None, command=None, step=False,
            extra_env=None, program=None):
        """Runs tolvex with `args` under the clock frozen at `at`, a UTC
        'YYYY-MM-DD HH:MM:SS' or seconds since the epoch (any 64-bit
        count), in zone `tz`; returns (status, stdout bytes, stderr bytes).
        With `step`, the clock starts at `at` and each reading of it moves
        it on by a second. With `at` None the clock is the host's. `tz`
        None leaves TZ unset. `command`, when given, is run instead of the
        program, with the same clock and environment; `program`, natively,
        is another file run in the program's place as `argv0`."""
        env = self.environment(tz, at, step, preload, extra_env)
        argv, executable = self.program_command(argv0)
        argv = argv + list(args)
        if command:
            argv, executable = command, None
        elif program:
            argv, executable = [argv0] + list(args), program
        # Output goes to files, where the limit on their size applies.
        with tempfile.TemporaryFile(dir=self.workdir) as out, \
                tempfile.TemporaryFile(dir=self.workdir) as err:
            status = runs.run_limited(
                argv, executable=executable, env=env, cwd=self.workdir,
                stdin=subprocess.DEVNULL,
                stdout=out if stdout is None else stdout, stderr=err)
            out.seek(0)
            err.seek(0)
            return (status, out.read(), err.read())

    def run_on_host_clock(self, args, tz, clock):
        """Runs tolvex on the host's clock; returns (status, stdout, stderr,
        instants): every second the run may have read, shown in `clock`.
        They are counted in UTC, so that a change to or from daylight time
        during the run is shown right."""
        (status, out, err), seconds = runs.on_host_clock(
            lambda: self.run(args, tz=tz, at=None))
        instants = [datetime.datetime.fromtimestamp(s, clock)
                    for s in seconds]
        return status, out, err, instants

    def run_on_terminal(self, args, extra_env=None, columns=200, rows=60):
        """Runs `args` on Wine (wine_command) on the host's clock, its
        standard streams on a new pseudo-terminal `columns` wide and `rows`
        high, where Wine gives a program a console; returns (status, the
        lines on the screen). Wine runs with LC_ALL=C.UTF-8, so that it
        converts arguments to code page 1252 and shows the console in
        UTF-8."""
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": "UTC",
               "LC_ALL": "C.UTF-8"}
        env.update(wine.run_environment())
        env.update(extra_env or {})
        screen, terminal = pty.openpty()
        try:
            fcntl.ioctl(terminal, termios.TIOCSWINSZ,
                        struct.pack("HHHH", rows, columns, 0, 0))
            status, shown = runs.run_limited(
                self.wine_command(*args), terminal=(screen, terminal),
                env=env, cwd=self.workdir)
        finally:
            os.close(screen)
        return status, terminal_screen(shown, columns, rows)

    def compile_zones(self, source):
        """Compiles zone source text (bytes) with zic into a new folder in
        the work folder, and returns the folder. zic's warnings
        (abbreviations that are not POSIX's, say) are dropped."""
        folder = tempfile.mkdtemp(dir=self.workdir)
        path = os.path.join(folder, "zones")
        with open(path, "wb") as f:
            f.write(source)
        zic = shutil.which("zic", path=os.defpath + ":/usr/sbin:/sbin")
        runs.run_limited([zic, "-d", folder, path], check=True,
                         stdin=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
        return folder


# Failures, shown at once: a row and where its result differs, never a diff
# whose cost grows with the texts' lengths.

SHOWN = 60  # characters of a text shown around a difference


def shown(value):
    """`value`, cut to SHOWN characters with its length when longer."""
    text = repr(value)
    if len(text) <= SHOWN:
        return text
    if isinstance(value, (bytes, str, list)):
        return text[:SHOWN] + "… (%d long)" % len(value)
    return text[:SHOWN] + "… (cut)"


def difference(got, expected):
    """Where `got` and `expected` (bytes, or a status) differ, in a line."""
    if not isinstance(got, bytes) or not isinstance(expected, bytes):
        return "%r, expected %r" % (got, expected)
    at = next((i for i, (a, b) in enumerate(zip(got, expected)) if a != b),
              min(len(got), len(expected)))
    start = max(at - 20, 0)
    return ("%d bytes, expected %d; first difference at byte %d: got %r, "
            "expected %r" % (len(got), len(expected), at,
                             got[start:at + 40], expected[start:at + 40]))


def describe(got, expected):
    """The lines that say how the run's (status, stdout, stderr) differs
    from the expected; none when they are the same."""
    return ["  %s: %s" % (name, difference(a, b))
            for name, a, b in zip(("status", "stdout", "stderr"), got,
                                  expected) if a != b]


class Case(unittest.TestCase):
    """A class of end-to-end cases; self.tolvex is the Target."""

    tolvex = None  # set for the class by conftest.py

    def check(self, cases):
        """Runs (args, [options,] expected) cases: every row, then fails
        naming each row whose result differs, and how."""
        failures = []
        for case in cases:
            args, expected = case[0], case[-1]
            options = case[1] if len(case) == 3 else {}
            problems = describe(self.tolvex.run(args, **options),
                                self.tolvex.expected(expected))
            if problems:
                failures.append("row %s %s:\n%s" % (
                    "[" + ", ".join(shown(arg) for arg in args) + "]",
                    ", ".join("%s=%s" % (k, shown(v))
                              for k, v in options.items()),
                    "\n".join(problems)))
        if failures:
            raise AssertionError("%d of %d rows failed:\n%s"
                                 % (len(failures), len(cases),
                                    "\n".join(failures)))

    def expect(self, got, expected):
        """Fails, saying how, unless the run's `got` is `expected` as this
        target gives it."""
        problems = describe(got, self.tolvex.expected(expected))
        if problems:
            raise AssertionError("\n".join(problems))
