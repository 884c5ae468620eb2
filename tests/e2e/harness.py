"""The end-to-end suite's harness: how the program under test runs (natively,
under valgrind's memcheck, on 64- or 32-bit Wine, through qemu), always
through runs.run_limited and, unless a case asks for the host's clock, under
the project's frozen clock; zones compiled with zic; what the cases compare
(a line, the usage error, what a platform gives in its own way), with
failures that show the row at once; and the tables of cases, each row of
which is a pytest test of its own.

conftest.py reads the suite's options into a Target, which every case
reaches as self.tolvex (a class of Case) or as the fixture `tolvex`.
Wine's part is in wine.py, the texts the cases expect in expected_text.py.
"""

import calendar
import contextlib
import datetime
import fcntl
import os
import pty
import re
import shlex
import shutil
import string
import struct
import subprocess
import tempfile
import termios
import time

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


# For cases that choose argv[0] or preload a library of their own: the
# program started as itself, natively or through qemu (whose -0 sets
# argv[0] and which hands LD_PRELOAD to the program).
native = skip_on("wine", "memcheck", reason="needs the program started "
                 "as itself, not by valgrind or Wine")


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


class OnPlatform:
    """An expected result that a platform gives in its own way: `result` as
    the Linux program gives it, and for each trait (wine, wine32, memcheck,
    emulated) named, what the program gives where it runs with that trait.
    The first named trait the target has wins. Target.expected chooses."""

    def __init__(self, result, **by_trait):
        self.result = result
        self.by_trait = by_trait

    def choose(self, traits):
        for trait, result in self.by_trait.items():
            if trait in traits:
                return result
        return self.result


def on_platform(result, **by_trait):
    """`result`, or on a platform of one of the traits named, its own: as
    on_platform(line("23:00 +11"), wine=line("23:30 "))."""
    return OnPlatform(result, **by_trait)


def zone_line(native_name, windows_name):
    """The line a %Z alone prints: the C library's abbreviation, or
    Windows' name on Wine."""
    return on_platform(line(native_name), wine=line(windows_name))


class Made:
    """A value of a row that is made when and where the row runs, on its
    target: a zone compiled with zic, a file written, a library's path, a
    stream opened. `make(target, stack)` makes it; what must be undone
    after the run goes on the contextlib.ExitStack `stack`. `name` stands
    for it in the row's test id."""

    def __init__(self, name, make):
        self.name = name
        self.make = make

    def __repr__(self):
        return self.name


def library(option):
    """The suite's preload library given by the option `option`
    (interrupted_write, fail_malloc): a row that needs it is skipped
    without it."""
    return Made(option.replace("_", "-"),
                lambda target, stack: target.library(option))


def compiled_zone(source, zone, colon=True):
    """TZ for the zone `zone` of zone source text `source` (bytes),
    compiled by zic once in each process that runs a row of it: the file's
    path after a colon, or without one."""
    return Made("zic:" + zone, lambda target, stack: (":" if colon else "")
                + os.path.join(target.compile_zones(source), zone))


def zone_file(name, data):
    """TZ naming a file `name` in the work folder that holds `data()`
    (bytes), written when the row runs."""
    def make(target, stack):
        path = os.path.join(target.workdir, name)
        with open(path, "wb") as f:
            f.write(data())
        return ":" + path
    return Made(name, make)


def opened(path):
    """The file at `path` opened for writing, as a row's stdout."""
    return Made(path.strip("/").replace("/", "-"), lambda target, stack:
                stack.enter_context(open(path, "wb")))


def broken_pipe():
    """A pipe whose reader has gone, as a row's stdout."""
    def make(target, stack):
        reader, writer = os.pipe()
        os.close(reader)
        return stack.enter_context(os.fdopen(writer, "wb"))
    return Made("broken-pipe", make)


# In a row's `command`: the program under test, started by its path after
# the command's own programs (a shell's exec "$@"), with its arguments after
# it. Only the program gets the libraries preloaded for the run (the frozen
# clock): see Target.by_path.
PROGRAM = Made("tolvex", None)


class Target:
    """How the program under test runs: made once per process from the
    suite's options (conftest.py). `traits` are what skip_on, only_on and
    on_platform match."""

    def __init__(self, options):
        self.options = options
        self.program = os.path.abspath(options.tolvex)
        self.clock = os.path.abspath(options.clock)
        self.libraries = {
            name: path and os.path.abspath(path)
            for name, path in [("interrupted_write", options.interrupted_write),
                               ("fail_malloc", options.fail_malloc)]}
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
        self.zone_folders = {}  # zone source: the folder zic compiled it in

    def remove_workdir(self):
        shutil.rmtree(self.workdir, ignore_errors=True)

    def library(self, name):
        """The path of the suite's library `name`; skips the case without
        it."""
        if not self.libraries[name]:
            pytest.skip("needs the %s library (--%s)"
                        % (name, name.replace("_", "-")))
        return self.libraries[name]

    # What the cases expect.

    def text_mode(self, data):
        """What leaves the process for `data` written in text mode."""
        return data.replace(b"\n", b"\r\n") if self.wine else data

    def expected(self, result):
        """(status, stdout, stderr) as this target's run gives them: the
        platform's own result where it has one, text mode, and the usage
        message with the program's name."""
        if isinstance(result, OnPlatform):
            result = result.choose(self.traits)
        status, out, err = result
        if err is USAGE_MESSAGE:
            err = usage_text(self.program_name)
        return status, self.text_mode(out), self.text_mode(err)

    # How it runs.

    def wine_command(self, *argv):
        """The command that starts `argv` on the target's Wine: a Windows
        program and its arguments, or one of Wine's own."""
        return [wine.RUN, self.wine_bits] + list(argv)

    def by_path(self, libraries):
        """The command that starts the program by its path, for a row's own
        command (a shell's exec) to end in, with `libraries` preloaded into
        it alone: env(1) sets LD_PRELOAD just before the program (for qemu,
        which hands it on), as tests/wine-run does before Wine's loader.
        The shell before it, of the host's architecture, gets none. Under
        valgrind, valgrind starts it, and hands it the libraries."""
        if self.wine:
            return self.wine_command(self.wine_name)
        if self.memcheck:
            command, _ = self.program_command()
        else:
            command = self.emulator + [self.program]
        return ["env", "LD_PRELOAD=" + libraries] + command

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

    def environment(self, tz, extra_env):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
        if tz is not None:
            env["TZ"] = tz
        if self.wine:
            env.update(wine.run_environment())
        elif "ASAN_OPTIONS" in os.environ:  # a sanitizer build's, from ctest
            env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"]
            env["UBSAN_OPTIONS"] = os.environ.get("UBSAN_OPTIONS", "")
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
        None leaves TZ unset. `preload` is a library preloaded after the
        clock. `command`, when given, is run instead of the program, with
        `args` after it and the same environment; PROGRAM in it stands for
        the program started by its path, into which alone the clock and
        `preload` go (by_path).
        `program`, natively, is another file run in the program's place as
        `argv0`."""
        env = self.environment(tz, extra_env)
        libraries = [preload]
        if at is not None:
            libraries.insert(0, self.clock)
            env["STEP_CLOCK_START"] = str(at if isinstance(at, int)
                                          else utc(at))
            env["STEP_CLOCK_STEP"] = "1" if step else "0"
        elif "FAKETIME" in os.environ and not (self.wine or self.emulator):
            # The host's clock as the tests read it: one that faketime(1)
            # fakes for the whole run, as rebuilders vary the clock,
            # reaches the program too.
            libraries.insert(0, os.environ.get("LD_PRELOAD"))
            env.update((name, value) for name, value in os.environ.items()
                       if name.startswith("FAKETIME"))
        libraries = ":".join(filter(None, libraries))
        argv, executable = self.program_command(argv0)
        argv = argv + list(args)
        if program:
            argv, executable = [argv0] + list(args), program
        if self.wine:
            # tests/wine-run preloads them into the loader that runs the
            # program, in a row's command too.
            env["WINE_LOADER_PRELOAD"] = libraries
        elif command:
            if libraries and PROGRAM not in command:
                raise ValueError("a command that does not start PROGRAM "
                                 "cannot be given the clock: at=None")
        else:
            env["LD_PRELOAD"] = libraries
        if command:
            executable = None
            argv = []
            for word in command:
                argv += (self.by_path(libraries) if word is PROGRAM
                         else [word])
            argv += list(args)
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
        env["WINE_LOADER_PRELOAD"] = ""  # the host's clock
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
        """Compiles zone source text (bytes) with zic into a folder of the
        work folder, once in this process, and returns the folder. zic's
        warnings (abbreviations that are not POSIX's, say) are dropped."""
        if source not in self.zone_folders:
            folder = tempfile.mkdtemp(dir=self.workdir)
            path = os.path.join(folder, "zones")
            with open(path, "wb") as f:
                f.write(source)
            zic = shutil.which("zic", path=os.defpath + ":/usr/sbin:/sbin")
            runs.run_limited([zic, "-d", folder, path], check=True,
                             stdin=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
            self.zone_folders[source] = folder
        return self.zone_folders[source]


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


# Tables of cases: rows of (arguments, [run options,] expected), each row a
# pytest test of its own.

# The characters of a test id that pytest's -k takes as part of a word; a
# run of others becomes one ".", and a % goes (-f %Y is -f_Y).
ID_CHARACTERS = frozenset(string.ascii_letters + string.digits + "_-+.:/")
ID_WORD = 24  # characters of a value shown in a test id


def id_word(value):
    """`value` (an argument or a run option's) as a word of a test id."""
    if isinstance(value, Made):
        return value.name
    if isinstance(value, bytes):
        value = value.decode("latin-1")
    if isinstance(value, dict):
        return "+".join("%s:%s" % (k, id_word(v)) for k, v in value.items())
    if isinstance(value, list):
        return "+".join(id_word(v) for v in value)
    text = str(value).replace("%", "")
    if len(text) > ID_WORD:
        text = "%s..%d" % (text[:ID_WORD - 8], len(text))
    return re.sub(r"\.+", ".", "".join(c if c in ID_CHARACTERS else "."
                                        for c in text)) or "empty"


def row_id(row):
    """A row's test id, from its arguments and run options: words that -k
    can choose, such as -f_Z_tz:Asia/Tokyo."""
    args, options = row[0], row[1] if len(row) == 3 else {}
    words = [id_word(arg) for arg in args]
    words += ["%s:%s" % (key, id_word(value))
              for key, value in options.items()]
    return "_".join(words) or "no-arguments"


def check_row(target, row):
    """Runs one (args, [options,] expected) row on `target`; fails saying
    how its result differs."""
    args, expected = row[0], row[-1]
    options = row[1] if len(row) == 3 else {}
    with contextlib.ExitStack() as stack:
        made = {key: made_value(value, target, stack)
                for key, value in options.items()}
        got = target.run(args, **made)
    problems = describe(got, target.expected(expected))
    if problems:
        raise AssertionError("row [%s] %s:\n%s" % (
            ", ".join(shown(arg) for arg in args),
            ", ".join("%s=%s" % (k, shown(v)) for k, v in options.items()),
            "\n".join(problems)))


def made_value(value, target, stack):
    """A run option's value, made now where it is made at run time (Made)."""
    if isinstance(value, Made) and value is not PROGRAM:
        return value.make(target, stack)
    if isinstance(value, dict):
        return {k: made_value(v, target, stack) for k, v in value.items()}
    if isinstance(value, list):
        return [made_value(v, target, stack) for v in value]
    return value


def table(rows):
    """Makes the method `rows`, which takes nothing and returns a table of
    (args, [options,] expected) rows, into a test whose every row is a test
    of its own, with an id made of the row's arguments and options
    (row_id). The rows are made when the module is imported: they cannot
    depend on the suite's options; what depends on where the program runs
    is chosen or made when a row runs (on_platform, Made)."""
    made = rows()
    ids = [row_id(row) for row in made]

    def test(self, row):
        check_row(self.tolvex, row)

    test.__name__ = rows.__name__
    test.__qualname__ = rows.__qualname__
    test.__doc__ = rows.__doc__
    test.__module__ = rows.__module__
    return pytest.mark.parametrize("row", made, ids=ids)(test)


class Case:
    """A class of end-to-end cases; self.tolvex is the Target."""

    tolvex = None  # set for the class by conftest.py

    def expect(self, got, expected):
        """Fails, saying how, unless the run's `got` is `expected` as this
        target gives it."""
        problems = describe(got, self.tolvex.expected(expected))
        if problems:
            raise AssertionError("\n".join(problems))
