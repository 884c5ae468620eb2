"""How the end-to-end suite runs the program under test, and what a run gives.

A Target, the cases' fixture `tolvex` (conftest.py), runs the program as the
suite's options say: natively, under valgrind's memcheck, on 64- or 32-bit
Wine, or through qemu; always through runs.run_limited and, unless a case
asks for the host's clock, under the project's frozen clock (step_clock.cc).
A run gives a Result, which a case compares with plain assert against what
it expects, as this target gives it (Target.expected): the usage message
under the program's name there, text mode on Windows, and what Wine gives
in its own way (OnWine).

Wine's part is in wine.py, the texts the cases expect in expected_text.py.
"""

import calendar
import collections
import contextlib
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

import pytest

import runs
import wine
from expected_text import HELP
from terminal import terminal_screen

DEFAULT_INSTANT = "2004-01-05 09:07:03"  # a Monday

# A run's exit status (negative for a signal), standard output and standard
# error. Standard output is None where the case gave the run its own.
Result = collections.namedtuple("Result", "status stdout stderr")

# What Wine gives in its own way, beside what the Linux program gives: as
# OnWine(line("23:00 +11"), wine=line("23:30 ")).
OnWine = collections.namedtuple("OnWine", "linux wine")

# Stands, in an expected result, for the usage message under the name the
# program has where it runs.
USAGE_MESSAGE = object()

# As a run's stdout: a pipe whose reader has gone.
BROKEN_PIPE = object()

# In a run's `command`: the program under test, started by its path after
# the command's own programs (a shell's exec "$@"). Only the program gets
# the libraries preloaded for the run (the frozen clock): see Target.by_path.
PROGRAM = object()


def utc(text):
    """Seconds since the epoch for 'YYYY-MM-DD HH:MM:SS' read as UTC."""
    return calendar.timegm(time.strptime(text, "%Y-%m-%d %H:%M:%S"))


def usage_text(program_name):
    if isinstance(program_name, str):
        program_name = program_name.encode()
    return b"Error: Usage: " + program_name + b" " + HELP + b"\n"


def usage_error(program_name=None):
    return Result(1, b"", USAGE_MESSAGE if program_name is None
                  else usage_text(program_name))


def line(text):
    return Result(0, (text.encode() if isinstance(text, str) else text)
                  + b"\n", b"")


# A failed write to a standard output that the case gave the run.
FAILED_WRITE = Result(1, None, b"Error: write failed\n")


def zone_line(native_name, windows_name):
    """The line a %Z alone prints: the C library's abbreviation, or
    Windows' name on Wine."""
    return OnWine(line(native_name), wine=line(windows_name))


def compiled_zone(source, zone, colon=True):
    """As a run's tz: the zone `zone` of zone source text `source` (bytes),
    compiled by zic when the run happens (once a process), named by its
    path after a colon, or without one."""
    return lambda target: ((":" if colon else "") +
                           os.path.join(target.compile_zones(source), zone))


def zone_file(name, data):
    """As a run's tz: a file `name` in the work folder that holds `data()`
    (bytes), written when the run happens."""
    def make(target):
        path = os.path.join(target.workdir, name)
        with open(path, "wb") as f:
            f.write(data())
        return ":" + path
    return make


class Target:
    """How the program under test runs, from the suite's options; `workdir`
    is the folder the runs happen in."""

    def __init__(self, options, workdir):
        self.options = options
        self.program = os.path.abspath(options.tolvex)
        self.clock = os.path.abspath(options.clock)
        self.libraries = {
            "interrupted_write": options.interrupted_write,
            "fail_malloc": options.fail_malloc}
        self.memcheck = options.memcheck
        self.wine_bits = options.wine  # None, "32" or "64"
        self.wine = self.wine_bits is not None
        # qemu-user's command line, for a cross build: it passes the
        # environment, LD_PRELOAD included, to the program; its -0 sets the
        # program's argv[0].
        self.emulator = shlex.split(options.emulator or "")
        # Under Wine the program runs from C:\tools (or the folder given),
        # named as typed there.
        self.wine_name = "C:\\%s\\tolvex.exe" % options.wine_folder
        if self.memcheck:
            self.program_name = self.program  # valgrind passes the path
        elif self.wine:
            self.program_name = self.wine_name
        else:
            self.program_name = "tolvex"
        # Files that a wildcard would match.
        self.workdir = str(workdir)
        for name in ("a.txt", "b.txt"):
            open(os.path.join(self.workdir, name), "w").close()
        self.zone_folders = {}  # zone source: the folder zic compiled it in

    def library(self, name):
        """The path of the suite's library `name` (interrupted_write,
        fail_malloc); skips the case without it."""
        if not self.libraries[name]:
            pytest.skip("needs the %s library (--%s)"
                        % (name, name.replace("_", "-")))
        return os.path.abspath(self.libraries[name])

    def text_mode(self, data):
        """What leaves the process for `data` written in text mode."""
        if data is None or not self.wine:
            return data
        return data.replace(b"\n", b"\r\n")

    def expected(self, result):
        """The Result `result` (or OnWine) as this target's run gives it."""
        if isinstance(result, OnWine):
            result = result.wine if self.wine else result.linux
        status, out, err = result
        if err is USAGE_MESSAGE:
            err = usage_text(self.program_name)
        return Result(status, self.text_mode(out), self.text_mode(err))

    def wine_command(self, *argv):
        """The command that starts `argv` on the target's Wine: a Windows
        program and its arguments, or one of Wine's own."""
        return [wine.RUN, self.wine_bits] + list(argv)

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

    def by_path(self, libraries):
        """The command that starts the program by its path, for a run's own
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
        count), in zone `tz`; returns its Result.
        With `step`, the clock starts at `at` and each reading of it moves
        it on by a second. With `at` None the clock is the host's. `tz`
        None leaves TZ unset; a function of the Target (compiled_zone,
        zone_file) gives it when the run happens. `stdout`, when given, is
        a path opened for writing or BROKEN_PIPE. `preload` names a library
        of the suite's (Target.library) preloaded after the clock.
        `command`, when given, is run instead of the program, with `args`
        after it and the same environment; PROGRAM in it stands for the
        program started by its path, into which alone the clock and
        `preload` go (by_path). `program`, natively, is another file run in
        the program's place as `argv0`."""
        if callable(tz):
            tz = tz(self)
        env = self.environment(tz, extra_env)
        libraries = [self.library(preload)] if preload else []
        if at is not None:
            libraries.insert(0, self.clock)
            env["STEP_CLOCK_START"] = str(at if isinstance(at, int)
                                          else utc(at))
            env["STEP_CLOCK_STEP"] = "1" if step else "0"
        elif ("FAKETIME" in os.environ and not (self.wine or self.emulator)
              and (command is None or PROGRAM in command)):
            # The host's clock as the tests read it: one that faketime(1)
            # fakes for the whole run, as rebuilders vary the clock,
            # reaches the program too, where the program is started here.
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
            # program, in a run's own command too.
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
        with contextlib.ExitStack() as stack:
            out = stack.enter_context(tempfile.TemporaryFile(dir=self.workdir))
            err = stack.enter_context(tempfile.TemporaryFile(dir=self.workdir))
            if stdout is BROKEN_PIPE:
                reader, writer = os.pipe()
                os.close(reader)
                stdout = stack.enter_context(os.fdopen(writer, "wb"))
            elif stdout is not None:
                stdout = stack.enter_context(open(stdout, "wb"))
            status = runs.run_limited(
                argv, executable=executable, env=env, cwd=self.workdir,
                stdin=subprocess.DEVNULL, stdout=stdout or out, stderr=err)
            out.seek(0)
            err.seek(0)
            return Result(status, None if stdout else out.read(), err.read())

    def run_on_host_clock(self, args, tz, clock):
        """Runs tolvex on the host's clock; returns (its Result, instants):
        every second the run may have read, shown in `clock`. They are
        counted in UTC, so that a change to or from daylight time during
        the run is shown right."""
        result, seconds = runs.on_host_clock(
            lambda: self.run(args, tz=tz, at=None))
        return result, [datetime.datetime.fromtimestamp(s, clock)
                        for s in seconds]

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
