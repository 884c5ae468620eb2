#!/usr/bin/env python3
"""End-to-end tests of the tolvex binary.

Runs the real program and compares standard output, standard error and the
exit status byte for byte.

    e2e.py [PRELOADS] TOLVEX              under a frozen clock
    e2e.py --memcheck [PRELOADS] TOLVEX   the same, under valgrind
    e2e.py --wine TOLVEX.EXE              a Windows build, on Wine
    e2e.py --wine32 TOLVEX.EXE            the 32-bit build, on 32-bit Wine:
                                          the Win32Exe cases
    e2e.py --clock LIB [--emulator CMD] [PRELOADS] TOLVEX
                                          a cross build: frozen by LIB,
                                          run through qemu-user's CMD

PRELOADS are the test libraries built beside tolvex (--fail-malloc,
--step-clock, --interrupted-write); a test that needs one that was not
given is skipped.

Test names (DateLine, ZoneName.test_zone_names) choose tests; --shard K/N
runs every N-th of them, from the K-th on, so that slow runs can share the
machine's cores.

The frozen clock is libfaketime's, the build of it for the architecture of
the program it is preloaded into. On Wine it is preloaded into the wine64
process that runs the program, and only there: the Wine server and Wine's
services are started first, without it. So the same cases run on every
target, at the same instants and in the same zones; on Wine every line feed
leaves as CR LF and %Z gives Windows' zone names, as Wine maps TZ to them.
"""

import argparse
import calendar
import datetime
import functools
import os
import resource
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zoneinfo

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
                    help="run the 32-bit tolvex.exe on 32-bit Wine (Win32Exe)")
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
WINE_LOADER = ("/usr/lib/wine/wine" if WINE32 else
               shutil.which("wine64") or "/usr/lib/wine/wine64")


# On Wine the library goes into the wine64 loader, which runs the program.
FAKETIME = faketime_library(WINE_LOADER if WINE else TOLVEX)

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


def wine_environment():
    """Sets up the private Wine prefix and its persistent server."""
    prefix = os.environ.setdefault(
        "WINEPREFIX", os.path.join(os.path.dirname(TOLVEX), "wineprefix"))
    os.environ["WINEDEBUG"] = "-all"
    # Wine's menu builder would write desktop entries into $HOME.
    os.environ["WINEDLLOVERRIDES"] = "winemenubuilder.exe=d"
    # For 32-bit Wine under qemu, as tests/wine-server sets it (see there).
    os.environ.setdefault("QEMU_RESERVED_VA", "0x80400000")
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

# A program that runs away is stopped by what it uses, never by the time it
# takes: CPU seconds and output far beyond any run's (at most a few hundred
# KiB, and a second of CPU under valgrind), however busy the machine.
RUNAWAY_CPU_SECONDS = 60
RUNAWAY_OUTPUT_BYTES = 16 << 20


def limit_resources():
    for limit, value in [(resource.RLIMIT_CPU, RUNAWAY_CPU_SECONDS),
                         (resource.RLIMIT_FSIZE, RUNAWAY_OUTPUT_BYTES)]:
        hard = resource.getrlimit(limit)[1]
        if hard != resource.RLIM_INFINITY:
            value = min(value, hard)
        resource.setrlimit(limit, (value, value))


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
    `at` is ignored. An instant before 1970 needs `tz` a zone name."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": tz,
           "LC_ALL": "C"}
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
        env.update({key: os.environ[key] for key in
                    ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "HOME",
                     "QEMU_RESERVED_VA")
                    if key in os.environ})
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
            preexec_fn=limit_resources)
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


class DateLine(Case):

    def test_default_format(self):
        self.check([
            ([], {"at": "2004-01-05 09:07:03"},
             line("Monday January 05, 2004 09:07:03")),
            ([], {"at": "2007-09-30 00:05:09"},
             line("Sunday September 30, 2007 00:05:09")),
            ([], {"at": "2010-12-31 23:59:59"},
             line("Friday December 31, 2010 23:59:59")),
        ])

    def test_local_time_and_utc(self):
        # 09:07:03 UTC is 18:07:03 in Tokyo and the next day on Kiritimati.
        self.check([
            ([], {"tz": "Asia/Tokyo"}, line("Monday January 05, 2004 18:07:03")),
            (["-u"], {"tz": "Asia/Tokyo"},
             line("Monday January 05, 2004 09:07:03")),
            (["-f", "%a %d %H"], {"tz": "Pacific/Kiritimati",
                                  "at": "2004-01-05 12:00:00"},
             line("Tue 06 02")),
            (["-f", "%a %d %H", "-u"], {"tz": "Pacific/Kiritimati",
                                        "at": "2004-01-05 12:00:00"},
             line("Mon 05 12")),
            (["-f", "%I %p %P", "-u"], {"tz": "America/New_York",
                                        "at": "2004-01-05 00:30:00"},
             line("12 a.m. AM")),
        ])

    def test_utc_calendar(self):
        every = "%A %d %B %Y %H:%M:%S %w"
        self.check([
            (["-uf", every], {"at": at}, line(text)) for at, text in [
                # Before 1970 the count of days is negative.
                ("1900-02-28 23:59:59", "Wednesday 28 February 1900 23:59:59 3"),
                ("1900-03-01 00:00:00", "Thursday 01 March 1900 00:00:00 4"),
                ("1968-02-29 06:00:00", "Thursday 29 February 1968 06:00:00 4"),
                ("1968-03-01 00:00:00", "Friday 01 March 1968 00:00:00 5"),
                ("1969-12-31 00:00:00", "Wednesday 31 December 1969 00:00:00 3"),
                ("1969-12-31 23:59:59", "Wednesday 31 December 1969 23:59:59 3"),
                ("1970-01-01 00:00:00", "Thursday 01 January 1970 00:00:00 4"),
                ("2000-02-29 12:00:00", "Tuesday 29 February 2000 12:00:00 2"),
                ("2023-12-31 23:59:59", "Sunday 31 December 2023 23:59:59 0"),
                ("2024-02-29 23:59:59", "Thursday 29 February 2024 23:59:59 4"),
                ("2024-03-01 00:00:00", "Friday 01 March 2024 00:00:00 5"),
                ("2038-01-19 03:14:08", "Tuesday 19 January 2038 03:14:08 2"),
                ("2100-03-01 06:30:00", "Monday 01 March 2100 06:30:00 1"),
            ]])

    def test_formats(self):
        self.check([
            (["-f", "%Y"], line("2004")),
            (["-f%Y"], line("2004")),
            (["-f%Y", "-f%m"], line("01")),
            (["-uf%H"], {"tz": "Asia/Tokyo"}, line("09")),
            (["-f", "%C|%y|%e|%w|%b|%B|%A|%a|%M|%S"],
             line("20|04|5|1|Jan|January|Monday|Mon|07|03")),
            (["-f", "x%Yy 100%"], line("x2004y 100")),
            (["-u", "-f", "%Y-%m-%d/%Z"], line("2004-01-05/GMT")),
            (["-f", "%Y", "-u"], {"tz": "Asia/Tokyo",
                                  "at": "2004-12-31 20:00:00"},
             line("2004")),
        ])

    def test_formats_without_the_clock(self):
        self.check([
            (["-f"], line("")),
            (["-f", "-u"], line("-u")),
            (["-f", "%%|%q%E%1"], line("%|qE1")),
            (["-f", "a%nb%tc"], line("a\nb\tc")),
            (["-f", "%s%n%x%%d%"], line("s\nx%d")),
            (["-u", "-f", "%Z"], line("GMT")),
            # No file-name wildcards are expanded.
            (["-f", "*"], line("*")),
            (["-f", "?.txt"], line("?.txt")),
            (["-f", "two words"], line("two words")),
        ])

    def test_options_end_at_the_first_word(self):
        self.check([
            (["today", "-u"], {"tz": "Asia/Tokyo"},
             line("Monday January 05, 2004 18:07:03")),
            (["-", "-x"], line("Monday January 05, 2004 09:07:03")),
            (["-u", "word", "-x"], line("Monday January 05, 2004 09:07:03")),
            (["-u", "-u", "-u"], line("Monday January 05, 2004 09:07:03")),
        ])

    def test_argument_limit(self):
        self.check([
            (["-u", "-f", "%%"], line("%")),
            (["-f", "%%", "-u"], line("%")),
            (["-u", "-u", "-u", "-u"], usage_error()),
            (["-f", "%Y", "-u", "x"], usage_error()),
            # A repeated -f fits only with an attached text.
            (["-f", "%Y", "-f", "%m"], usage_error()),
            (["-f%Y", "-f", "%%"], line("%")),
        ])

    def test_usage_errors(self):
        self.check([
            (["-x"], usage_error()),
            (["-u", "-x"], usage_error()),
            (["-ux"], usage_error()),
            (["--"], usage_error()),
            (["-:"], usage_error()),
        ])

    @native
    def test_program_name_as_typed(self):
        self.check([
            (["-x"], {"argv0": "/opt/tools/bin/tolvex"},
             usage_error("/opt/tools/bin/tolvex")),
            # A % in the program name is text, not a format.
            (["-x"], {"argv0": "%s%n%x"}, usage_error("%s%n%x")),
        ])

    def test_failed_write(self):
        with open("/dev/full", "wb") as full:
            self.assertEqual(run([], stdout=full),
                             (1, b"", text_mode(b"Error: write failed\n")))
        self.assertEqual(run([], stdout=subprocess.DEVNULL), (0, b"", b""))

    @unittest.skipIf(MEMCHECK, "needs the bare program")
    def test_closed_output(self):
        # Not under the frozen clock: its library opens files of its own,
        # which could take the free descriptor 1.
        program = [WINE_LOADER, WINE_NAME] if WINE else EMULATOR + [TOLVEX]
        result = run([], command=["sh", "-c", 'exec "$@" >&-', "sh"] + program,
                     freeze=False)
        self.assertEqual(result,
                         (1, b"", text_mode(b"Error: write failed\n")))

    @native
    def test_allocation_failure(self):
        if not FAIL_MALLOC:
            self.skipTest("needs the allocation-failure library")
        # The library fails every allocation of 4 KiB or more. The usage
        # message for a long program name needs one; a long format needs
        # none, since the line goes straight out.
        self.assertEqual(
            run(["-x"], argv0="p" * 5000, preload=FAIL_MALLOC),
            (1, b"", b"Error: malloc failed\n"))
        self.assertEqual(run(["-f", "x" * 100000], preload=FAIL_MALLOC),
                         line("x" * 100000))


class HostileInput(Case):

    @unittest.skipIf(WINE, "longer than a Windows command line, or bytes "
                     "its code page conversion would change")
    def test_hostile_formats(self):
        every_byte = bytes(range(1, 256))
        self.check([
            # Longer than any buffer a format might be given.
            ([b"-f" + b"ab%Y" * 25000], line(b"ab2004" * 25000)),
            # Every byte value; "%&" is a stray % before "&".
            ([b"-f", every_byte], line(every_byte.replace(b"%&", b"&"))),
        ])

    def test_long_option_text(self):
        self.check([
            # An attached option text over 8 KiB, printed whole.
            (["-f" + "x" * 9000 + "%%"], line("x" * 9000 + "%")),
            # printf conversions are directives or letters here, never
            # conversions of the output.
            (["-f", "%s%x%%" * 1000], line("sx%" * 1000)),
        ])

    @unittest.skipIf(WINE, "longer than a Windows command line")
    def test_long_option_clusters(self):
        cluster = "-" + "u" * 100000
        self.check([
            ([cluster, cluster, cluster + "f%%"], line("%")),
            ([cluster + "x"], usage_error()),
        ])

    @native
    def test_long_program_name(self):
        self.check([
            (["-x"], {"argv0": "p" * 5000}, usage_error("p" * 4095)),
            (["-x"], {"argv0": "%n" * 2500}, usage_error("%n" * 2047 + "%")),
        ])


class ZoneName(Case):

    def test_zone_names(self):
        jan, jul = "2026-01-15 12:00:00", "2026-07-15 12:00:00"
        eastern = zone("EST", "Eastern Standard Time")
        eastern_summer = zone("EDT", "Eastern Daylight Time")
        self.check([
            # Both hemispheres, in winter and in summer.
            (["-f", "%Z"], {"tz": "America/New_York", "at": jan},
             line(eastern)),
            (["-f", "%Z"], {"tz": "America/New_York", "at": jul},
             line(eastern_summer)),
            (["-f", "%Z"], {"tz": "Australia/Sydney", "at": jan},
             line(zone("AEDT", "AUS Eastern Daylight Time"))),
            (["-f", "%Z"], {"tz": "Australia/Sydney", "at": jul},
             line(zone("AEST", "AUS Eastern Standard Time"))),
            (["-f", "%Z"], {"tz": ":Europe/Berlin", "at": jan},
             line(zone("CET", "Central Europe Standard Time"))),
            (["-f", "%Z"], {"tz": ":Europe/Berlin", "at": jul},
             line(zone("CEST", "Central Europe Daylight Time"))),
            # No daylight-saving time that year.
            (["-f", "%Z"], {"tz": "Asia/Tokyo", "at": jan}, line("TZ Unknown")),
            (["-f", "%Z"], {"tz": "UTC", "at": jul}, line("TZ Unknown")),
            # Dropped daylight-saving time in 2019: judged by the year.
            (["-f", "%Z"], {"tz": "America/Sao_Paulo",
                            "at": "2004-01-15 12:00:00"},
             line(zone("-02", "E. South America Daylight Time"))),
            (["-f", "%Z"], {"tz": "America/Sao_Paulo",
                            "at": "2004-07-15 12:00:00"},
             line(zone("-03", "E. South America Standard Time"))),
            (["-f", "%Z"], {"tz": "America/Sao_Paulo", "at": jan},
             line("TZ Unknown")),
            # Negative DST: standard time is +01, daylight time +00 during
            # Ramadan. (Wine sees no daylight time there.) From September
            # 2026 on, the zone database has Morocco at +00 all year.
            (["-f", "%Z"], {"tz": "Africa/Casablanca",
                            "at": "2025-12-01 12:00:00"},
             line(zone("+01", "TZ Unknown"))),
            # POSIX rule strings.
            (["-f", "%Z"], {"tz": "EST5EDT,M3.2.0,M11.1.0", "at": jan},
             line(eastern)),
            (["-f", "%Z"], {"tz": "EST5EDT,M3.2.0,M11.1.0", "at": jul},
             line(eastern_summer)),
            (["-f", "%Z"], {"tz": "<+0330>-3:30", "at": jul},
             line("TZ Unknown")),
            # Daylight time that begins in December and runs into the next
            # year still makes the year one with daylight time. (Wine finds
            # no Windows zone for these years and gives an empty name.)
            (["-f", "%Z"], {"tz": "Australia/Perth",
                            "at": "2006-07-15 12:00:00"},
             line(zone("AWST", ""))),
            (["-f", "%Z"], {"tz": "America/Argentina/Buenos_Aires",
                            "at": "2007-07-15 12:00:00"},
             line(zone("-03", ""))),
        ])

    @unittest.skipIf(WINE, "Windows asks the system when %Z is expanded")
    def test_zone_name_belongs_to_the_lines_instant(self):
        if not STEP_CLOCK:
            self.skipTest("needs the step-clock library")
        # The clock moves on a second at every reading: the line is read at
        # 01:59:59 EST, the last second before daylight time.
        self.assertEqual(
            run(["-f", "%H:%M:%S %Z"], tz="America/New_York",
                at="2026-03-08 06:59:59", step=True),
            line("01:59:59 EST"))

    def test_utc_is_gmt_in_any_zone(self):
        for tz in ["America/New_York", "Asia/Tokyo", "Australia/Sydney"]:
            with self.subTest(tz=tz):
                self.assertEqual(run(["-u", "-f", "%Z"], tz=tz),
                                 (0, text_mode(b"GMT\n"), b""))

    def test_every_directive_asks_again(self):
        self.check([
            (["-f", "%H %Z|%Z"], {"at": "2026-07-15 12:00:00",
                                  "tz": "America/New_York"},
             line("08 %s|%s" % ((zone("EDT", "Eastern Daylight Time"),) * 2))),
            ([], {"tz": "America/New_York", "at": "2026-07-15 12:00:00"},
             line("Wednesday July 15, 2026 08:00:00")),
        ])


class WindowsShell(Case):
    """The README's batch file, run by Wine's cmd.exe: the documented lines
    print what the README says they print."""

    @unittest.skipUnless(WINE, "needs cmd.exe")
    def test_readme_batch_file(self):
        readme = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                              os.pardir, os.pardir, "README.md")
        with open(readme, encoding="utf-8") as f:
            text = f.read()
        # The ```bat block and the ```text block after it.
        batch = text.split("```bat\n", 1)[1].split("```", 1)[0]
        printed = text.split("```bat\n", 1)[1].split("```text\n", 1)[1]
        printed = printed.split("```", 1)[0]
        path = os.path.join(os.environ["WINEPREFIX"], "drive_c", "tools",
                            "stamp.bat")
        with open(path, "wb") as f:
            f.write(batch.replace("\n", "\r\n").encode())
        # As the README says, tolvex.exe is in a folder on the PATH.
        self.assertEqual(
            run([], at="2004-01-05 09:07:03", tz="UTC",
                command=[WINE_LOADER, "cmd", "/c", "C:\\tools\\stamp.bat"],
                extra_env={"WINEPATH": "C:\\tools"}),
            (0, text_mode(printed.encode()), b""))


@unittest.skipIf(WINE, "Windows judges its own zones")
class ZoneYearExact(Case):
    """%Z for years whose daylight time the samples of the year miss, and
    rules and zone files of every kind."""

    def test_every_kind_of_year(self):
        jan, jul = "2026-01-15 12:00:00", "2026-07-15 12:00:00"
        self.check([
            # Daylight time that holds no 1st of a month: 14-28 June, 10-20
            # April (Julian days), and a week in December.
            (["-f", "%Z"], {"tz": "AAA3BBB,M6.2.0,M6.4.0", "at": jan},
             line("AAA")),
            (["-f", "%Z"], {"tz": "EST5EDT,J100,J110", "at": jan},
             line("EST")),
            (["-f", "%Z"], {"tz": "AAA3BBB,M12.2.0,M12.3.0", "at": jul},
             line("AAA")),
            # An hour of daylight time on the last Sunday of December.
            (["-f", "%Z"], {"tz": "AAA-15BBB,M12.5.0/23,M12.5.0/25",
                            "at": jul}, line("AAA")),
            # Daylight time with standard time's offset.
            (["-f", "%Z"], {"tz": "AAA3BBB3,M3.2.0,M11.1.0", "at": jan},
             line("AAA")),
            (["-f", "%Z"], {"tz": "AAA3BBB3,M3.2.0,M11.1.0", "at": jul},
             line("BBB")),
            # Before 1970: CEST from 2 to 12 April 1945; in Accra, 1942's
            # daylight time is 1 January from 00:00 to 02:00.
            (["-f", "%Z"], {"tz": "Europe/Vienna",
                            "at": "1945-01-15 12:00:00"}, line("CET")),
            (["-f", "%Z"], {"tz": "Africa/Accra",
                            "at": "1942-07-15 12:00:00"}, line("+0030")),
            # Daylight time dropped for good, in a zone that once had it.
            (["-f", "%Z"], {"tz": "Europe/Minsk", "at": jan},
             line("TZ Unknown")),
        ])

    def test_zone_file_fourteen_hours_east(self):
        # Daylight time from 1 January to 1 June from 2031 on: none in
        # local 2030, whose 31 December at noon UTC is already 2031.
        folder = compile_zones(b"Rule TR 2031 max - Jan 1 0:00 1:00 D\n"
                               b"Rule TR 2031 max - Jun 1 0:00 0 S\n"
                               b"Zone Test/Plus14 14:00 TR X%sT\n")
        tz = ":" + os.path.join(folder, "Test", "Plus14")
        self.check([
            (["-f", "%Z"], {"tz": tz, "at": "2030-06-15 12:00:00"},
             line("TZ Unknown")),
            (["-f", "%Z"], {"tz": tz, "at": "2031-06-15 12:00:00"},
             line("XST")),
            (["-f", "%Z"], {"tz": tz, "at": "2031-03-15 12:00:00"},
             line("XDT")),
        ])


class Output(Case):
    """How the line leaves the program, piece by piece."""

    def test_literals_beside_directives_keep_their_order(self):
        # Standard output gathers 4 KiB at a time; a longer literal goes out
        # at once, after what was gathered before it.
        x = "x" * 5000
        self.check([
            (["-f", "%Y" + x + "%m"], line("2004" + x + "01")),
            (["-f", x + "%Y"], line(x + "2004")),
            (["-f", "%Y" + "x" * 4096 + "%m"], line("2004" + "x" * 4096 + "01")),
            (["-f", "%Y" + "x" * 4092 + "%m"], line("2004" + "x" * 4092 + "01")),
        ])

    @native
    def test_interrupted_writes(self):
        if not INTERRUPTED_WRITE:
            self.skipTest("needs the interrupted-write library")
        # Every write is first interrupted by a signal, and the retry writes
        # at most 100 bytes.
        x = "x" * 5000
        self.assertEqual(run(["-f", "%Y" + x], preload=INTERRUPTED_WRITE),
                         line("2004" + x))
        self.assertEqual(run(["-x"], preload=INTERRUPTED_WRITE), usage_error())


@unittest.skipIf(WINE, "Windows gives its own zone names")
class ZoneAbbreviations(Case):
    """%Z for abbreviations of any bytes, from zones that zic compiles here:
    daylight time from the last Sunday of March to the last Sunday of
    October."""

    RULES = (b"Rule T 2000 2030 - Mar lastSun 1:00u 1:00 D\n"
             b"Rule T 2000 2030 - Oct lastSun 1:00u 0 -\n")
    # Zone, its abbreviations (standard/daylight, or %s for the rules'
    # letters: none in standard time), and %Z in January and in July.
    ZONES = [
        ("Cyrillic", "МСК/МСЛ", "МСК", "МСЛ"),
        ("Euro", "€ST/€DT", "€ST", "€DT"),
        # A surrogate pair each, in UTF-16; planes 1 and 2.
        ("Astral", "𝐄𝐒𝐓/𠮷𝐃𝐓", "𝐄𝐒𝐓", "𠮷𝐃𝐓"),
        # Bytes that are not UTF-8 each become U+FFFD.
        ("Invalid", b"A\xffB/\xc3Z\x80", "A\ufffdB", "\ufffdZ\ufffd"),
        ("Empty", "%s", "", "D"),
    ]

    @classmethod
    def setUpClass(cls):
        source = cls.RULES
        for name, abbreviations, _, _ in cls.ZONES:
            if isinstance(abbreviations, str):
                abbreviations = abbreviations.encode()
            source += b"Zone %s 3:00 T %s\n" % (name.encode(), abbreviations)
        cls.folder = compile_zones(source)

    def test_non_ascii_and_empty_abbreviations(self):
        self.check([
            (["-f", "%Z"], {"tz": os.path.join(self.folder, name), "at": at},
             line(text.encode()))
            for name, _, january, july in self.ZONES
            for at, text in [("2005-01-15 12:00:00", january),
                             ("2005-07-15 12:00:00", july)]])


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
    instants): every second from the one before the run to the one after
    it, shown in `clock`. They are counted in UTC, so that a change to or
    from daylight time during the run is shown right."""
    now = functools.partial(datetime.datetime.now, datetime.timezone.utc)
    before = now().replace(microsecond=0)
    status, out, err = run(args, tz=tz, freeze=False)
    after = now()
    instants = [(before + datetime.timedelta(seconds=n)).astimezone(clock)
                for n in range(int((after - before).total_seconds()) + 1)]
    return status, out, err, instants


class HostClock(unittest.TestCase):
    """The real clock reaches the program: the line against the host clock
    read just before and after the run."""

    def test_local_and_utc_clock(self):
        default = "%A %B %d, %Y %H:%M:%S"
        for args, tz, clock in [
                ([], "America/New_York", zoneinfo.ZoneInfo("America/New_York")),
                (["-u"], "Asia/Tokyo", datetime.timezone.utc)]:
            with self.subTest(args=args, tz=tz):
                status, out, err, instants = run_on_host_clock(args, tz, clock)
                candidates = {
                    text_mode(expected_line(default, t).encode() + b"\n")
                    for t in instants}
                self.assertEqual((status, err), (0, b""))
                self.assertIn(out, candidates)


@unittest.skipUnless(WINE32, "runs the 32-bit tolvex.exe on 32-bit Wine")
class Win32Exe(unittest.TestCase):
    """The 32-bit exe, on 32-bit Wine: what its start-up, its calls into the
    system and its text output do. Where the kernel runs no 32-bit code, each
    start costs seconds of qemu, so each run checks much.

    The frozen clock cannot reach this client: libfaketime stands in for
    clock_gettime, and Wine's 32-bit ntdll calls the C library's 64-bit-time
    entry point (__clock_gettime64) instead. So the clock is the host's, and a
    line is right for any second from the one before the run to the one
    after it, as in HostClock."""

    # Every directive among literal text, in one argument that the start-up
    # must pass on whole: spaces, quotes, a backslash and file-name
    # wildcards, which it must not expand (a.txt and b.txt are there).
    EVERY = ('"%a|%A|%b|%B|%C|%d|%e|%H|%I|%m|%M|%p|%P|%S|%w|%y|%Y|%Z" '
             'a\\b * ?.txt%n%t%%%q%')

    def check_every_directive(self, args, tz, clock, zone_name):
        """Runs tolvex with `args` (ending in EVERY) in zone `tz`; `clock`
        is that zone for Python and `zone_name(t)` the %Z text at the local
        time t. Returns the local time the run began."""
        status, out, err, instants = run_on_host_clock(args, tz, clock)
        candidates = set()
        for t in instants:
            text = expected_line(self.EVERY.replace("%Z", "\x01"), t)
            candidates.add(text_mode(
                text.replace("\x01", zone_name(t)).encode() + b"\n"))
        self.assertEqual((status, err), (0, b""))
        self.assertIn(out, candidates)
        return instants[0]

    def test_every_directive_in_both_halves_of_the_day(self):
        # A zone with daylight-saving time gives Windows' names for it.
        new_york = zoneinfo.ZoneInfo("America/New_York")
        began = self.check_every_directive(
            ["-f", self.EVERY], "America/New_York", new_york,
            lambda t: "Eastern %s Time" % ("Daylight" if t.dst() else
                                           "Standard"))
        # Then a zone without one, chosen so that its hour is 06 or 18, in
        # the other half of the day from New York's: a.m. and p.m. and both
        # 12-hour clocks are read on every run.
        target = 18 if began.hour < 12 else 6
        offset = (target - datetime.datetime.now(datetime.timezone.utc).hour
                  + 12) % 24 - 12
        fixed = datetime.timezone(datetime.timedelta(hours=offset))
        with self.subTest(offset=offset):
            self.check_every_directive(
                ["-f", self.EVERY], "<%+03d>%d" % (offset, -offset), fixed,
                lambda t: "TZ Unknown")

    def test_every_directive_in_utc(self):
        self.check_every_directive(
            ["-u", "-f", self.EVERY], "Asia/Tokyo", datetime.timezone.utc,
            lambda t: "GMT")

    def test_usage_error_names_the_program_as_typed(self):
        # Typed otherwise than the file's name, C:\tools\tolvex.exe.
        typed = "C:\\TOOLS\\TOLVEX.EXE"
        status, out, err = usage_error(typed)
        self.assertEqual(
            run([], command=[WINE_LOADER, typed, "-x"], freeze=False),
            (status, out, text_mode(err)))

    def test_failed_write(self):
        with open("/dev/full", "wb") as full:
            self.assertEqual(run([], stdout=full, freeze=False),
                             (1, b"", text_mode(b"Error: write failed\n")))


class PastTheYear2038(Case):
    """A clock past 2038, where a 32-bit time_t runs out: the line and the
    zone's year, in a zone with daylight time and one without, on every
    target (on a 32-bit one, the program asks for 64-bit time)."""

    def test_line_and_zone_name(self):
        new_york, tokyo = "America/New_York", "Asia/Tokyo"
        eastern = zone("EST", "Eastern Standard Time")
        eastern_summer = zone("EDT", "Eastern Daylight Time")
        self.check([
            ([], {"tz": new_york, "at": "2040-06-01 12:00:00"},
             line("Friday June 01, 2040 08:00:00")),
            (["-u"], {"tz": new_york, "at": "2040-06-01 12:00:00"},
             line("Friday June 01, 2040 12:00:00")),
            ([], {"tz": tokyo, "at": "2040-06-01 12:00:00"},
             line("Friday June 01, 2040 21:00:00")),
            ([], {"tz": new_york, "at": "2100-03-01 12:00:00"},
             line("Monday March 01, 2100 07:00:00")),
            ([], {"tz": tokyo, "at": "2100-03-01 06:30:00"},
             line("Monday March 01, 2100 15:30:00")),
            (["-f", "%Z"], {"tz": new_york, "at": "2040-01-15 12:00:00"},
             line(eastern)),
            (["-f", "%Z"], {"tz": new_york, "at": "2040-06-01 12:00:00"},
             line(eastern_summer)),
            (["-f", "%Z"], {"tz": new_york, "at": "2100-03-01 12:00:00"},
             line(eastern)),
            (["-f", "%Z"], {"tz": new_york, "at": "2100-07-15 12:00:00"},
             line(eastern_summer)),
            (["-f", "%Z"], {"tz": tokyo, "at": "2040-06-01 12:00:00"},
             line("TZ Unknown")),
            (["-f", "%Z"], {"tz": tokyo, "at": "2100-03-01 06:30:00"},
             line("TZ Unknown")),
        ])


if __name__ == "__main__":
    # The 32-bit runs read the host clock.
    if FAKETIME is None and not WINE32 and not FROZEN_CLOCK:
        sys.exit("e2e.py: needs libfaketime for the architecture of %s "
                 "(Debian package faketime, or libfaketime:ARCH)"
                 % (WINE_LOADER if WINE else TOLVEX))
    if WINE:
        wine_environment()
    shard, shards = (int(n) for n in OPTIONS.shard.split("/"))
    loader = unittest.TestLoader()
    module = sys.modules[__name__]
    if UNITTEST_ARGS:
        chosen = loader.loadTestsFromNames(UNITTEST_ARGS, module)
    elif WINE32:
        chosen = loader.loadTestsFromTestCase(Win32Exe)
    else:
        chosen = loader.loadTestsFromModule(module)

    def flatten(suite):
        for test in suite:
            if isinstance(test, unittest.TestSuite):
                yield from flatten(test)
            else:
                yield test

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
