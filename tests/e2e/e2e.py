#!/usr/bin/env python3
"""End-to-end tests of the tolvex binary.

Runs the real program under a frozen clock (libfaketime) in chosen time
zones and compares standard output, standard error and the exit status byte
for byte.

    e2e.py TOLVEX [FAIL_MALLOC_LIBRARY]
"""

import calendar
import glob
import os
import subprocess
import sys
import unittest

TOLVEX = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None
FAIL_MALLOC = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None

FAKETIME = (glob.glob("/usr/lib/*/faketime/libfaketime.so.1") +
            glob.glob("/usr/lib/faketime/libfaketime.so.1") + [None])[0]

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
    return calendar.timegm(
        __import__("time").strptime(text, "%Y-%m-%d %H:%M:%S"))


def usage_error(program_name):
    if isinstance(program_name, str):
        program_name = program_name.encode()
    return (1, b"", b"Error: Usage: " + program_name + b" " + HELP + b"\n")


def run(args, at="2004-01-05 09:07:03", tz="UTC", argv0="tolvex",
        stdout=subprocess.PIPE, preload=None):
    """Runs tolvex with `args` at the UTC instant `at` in zone `tz`;
    returns (status, stdout bytes, stderr bytes)."""
    env = {"PATH": "/usr/bin:/bin", "TZ": tz, "LC_ALL": "C",
           "LD_PRELOAD": ":".join(filter(None, [FAKETIME, preload])),
           "FAKETIME_FMT": "%s", "FAKETIME": str(utc(at)),
           "FAKETIME_DONT_RESET": "1"}
    result = subprocess.run([argv0] + list(args), executable=TOLVEX,
                            env=env, stdout=stdout, stderr=subprocess.PIPE,
                            timeout=30)
    return (result.returncode, result.stdout or b"", result.stderr)


def line(text):
    return (0, text.encode() + b"\n", b"")


class DateLine(unittest.TestCase):

    def check(self, cases):
        for case in cases:
            args, expected = case[0], case[-1]
            options = case[1] if len(case) == 3 else {}
            with self.subTest(args=args, **options):
                self.assertEqual(run(args, **options), expected)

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

    def test_formats(self):
        self.check([
            (["-f", "%Y"], line("2004")),
            (["-f%Y"], line("2004")),
            (["-f%Y", "-f%m"], line("01")),
            (["-f"], line("")),
            (["-f", "-u"], line("-u")),
            (["-uf%H"], {"tz": "Asia/Tokyo"}, line("09")),
            (["-f", "%C|%y|%e|%w|%b|%B|%A|%a|%M|%S"],
             line("20|04|5|1|Jan|January|Monday|Mon|07|03")),
            (["-f", "x%Yy 100%"], line("x2004y 100")),
            (["-f", "%%|%q%E%1"], line("%|qE1")),
            (["-f", "a%nb%tc"], line("a\nb\tc")),
            (["-u", "-f", "%Y-%m-%d/%Z"], line("2004-01-05/GMT")),
            (["-f", "%Y", "-u"], {"tz": "Asia/Tokyo",
                                  "at": "2004-12-31 20:00:00"},
             line("2004")),
        ])

    def test_options_end_at_the_first_word(self):
        self.check([
            (["today", "-u"], {"tz": "Asia/Tokyo"},
             line("Monday January 05, 2004 18:07:03")),
            (["-", "-x"], line("Monday January 05, 2004 09:07:03")),
            (["-u", "word", "-x"], line("Monday January 05, 2004 09:07:03")),
        ])

    def test_argument_limit(self):
        self.check([
            (["-u", "-f", "%Y"], line("2004")),
            (["-f", "%Y", "-u"], line("2004")),
            (["-u", "-u", "-u"], line("Monday January 05, 2004 09:07:03")),
            (["-u", "-u", "-u", "-u"], usage_error("tolvex")),
            (["-f", "%Y", "-u", "x"], usage_error("tolvex")),
        ])

    def test_usage_errors(self):
        self.check([
            (["-x"], usage_error("tolvex")),
            (["-u", "-x"], usage_error("tolvex")),
            (["-ux"], usage_error("tolvex")),
            (["--"], usage_error("tolvex")),
            (["-:"], usage_error("tolvex")),
            (["-x"], {"argv0": "/opt/tools/bin/tolvex"},
             usage_error("/opt/tools/bin/tolvex")),
            # A % in the program name is text, not a format.
            (["-x"], {"argv0": "%s%n%x"}, usage_error("%s%n%x")),
        ])

    def test_failed_write(self):
        with open("/dev/full", "wb") as full:
            self.assertEqual(run([], stdout=full),
                             (1, b"", b"Error: write failed\n"))
        self.assertEqual(run([], stdout=subprocess.DEVNULL),
                         (0, b"", b""))
        # Standard output closed.
        result = subprocess.run(
            ["sh", "-c", 'exec "$0" >&-', TOLVEX],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        self.assertEqual((result.returncode, result.stderr),
                         (1, b"Error: write failed\n"))

    @unittest.skipUnless(FAIL_MALLOC, "needs the allocation-failure library")
    def test_allocation_failure(self):
        # The library fails every allocation of 64 KiB or more.
        self.assertEqual(
            run(["-f", "x" * 100000], preload=FAIL_MALLOC),
            (1, b"", b"Error: malloc failed\n"))
        self.assertEqual(run(["-f", "%Y"], preload=FAIL_MALLOC), line("2004"))


class ZoneName(unittest.TestCase):

    def test_zone_names(self):
        jan, jul = "2026-01-15 12:00:00", "2026-07-15 12:00:00"
        cases = [
            # Both hemispheres, in winter and in summer.
            ("America/New_York", jan, "EST"),
            ("America/New_York", jul, "EDT"),
            ("Australia/Sydney", jan, "AEDT"),
            ("Australia/Sydney", jul, "AEST"),
            (":Europe/Berlin", jan, "CET"),
            (":Europe/Berlin", jul, "CEST"),
            # No daylight-saving time that year.
            ("Asia/Tokyo", jan, "TZ Unknown"),
            ("UTC", jul, "TZ Unknown"),
            # Dropped daylight-saving time in 2019: judged by the year.
            ("America/Sao_Paulo", "2004-01-15 12:00:00", "-02"),
            ("America/Sao_Paulo", "2004-07-15 12:00:00", "-03"),
            ("America/Sao_Paulo", jan, "TZ Unknown"),
            # Negative DST: standard time is +01 outside Ramadan.
            ("Africa/Casablanca", "2026-12-01 12:00:00", "+01"),
            # A POSIX rule string.
            ("EST5EDT,M3.2.0,M11.1.0", jan, "EST"),
            ("EST5EDT,M3.2.0,M11.1.0", jul, "EDT"),
            ("<+0330>-3:30", jul, "TZ Unknown"),
        ]
        for tz, at, name in cases:
            with self.subTest(tz=tz, at=at):
                self.assertEqual(run(["-f", "%Z"], at=at, tz=tz), line(name))

    def test_utc_is_gmt_in_any_zone(self):
        for tz in ["America/New_York", "Asia/Tokyo", "Australia/Sydney"]:
            with self.subTest(tz=tz):
                self.assertEqual(run(["-u", "-f", "%Z"], tz=tz), line("GMT"))

    def test_every_directive_asks_again(self):
        self.assertEqual(
            run(["-f", "%H %Z|%Z"], at="2026-07-15 12:00:00",
                tz="America/New_York"),
            line("08 EDT|EDT"))

    def test_default_format_has_no_zone(self):
        self.assertEqual(run([], tz="America/New_York",
                             at="2026-07-15 12:00:00"),
                         line("Wednesday July 15, 2026 08:00:00"))


if __name__ == "__main__":
    if TOLVEX is None or FAKETIME is None:
        sys.exit("usage: e2e.py TOLVEX [FAIL_MALLOC_LIBRARY] "
                 "(needs libfaketime installed)")
    unittest.main(argv=[sys.argv[0], "-v"])
