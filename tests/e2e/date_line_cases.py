"""The date line: the default format, every directive, local time and UTC,
the options and their errors, a failed write, no memory to be had, the
clock past 2038, clocks whose year the calendar record cannot hold, and a
clock that cannot be read.

Each table is a test whose rows are pytest.params of (arguments, run
options of harness.Target.run, expected Result)."""

import datetime

import pytest

from expected_text import expected_line
from harness import (FAILED_WRITE, PROGRAM, Result, line,
                     usage_error, zone_line)

param = pytest.param
ROW = "args, options, expected"


class TestDateLine:

    @pytest.mark.parametrize(ROW, [
        param([], {"at": "2004-01-05 09:07:03"},
              line("Monday January 05, 2004 09:07:03"), id="2004"),
        param([], {"at": "2007-09-30 00:05:09"},
              line("Sunday September 30, 2007 00:05:09"), id="2007"),
        param([], {"at": "2010-12-31 23:59:59"},
              line("Friday December 31, 2010 23:59:59"), id="2010"),
    ])
    def test_default_format(self, tolvex, args, options, expected):
        assert tolvex.run(args, **options) == tolvex.expected(expected)

    # 09:07:03 UTC is 18:07:03 in Tokyo and the next day on Kiritimati.
    @pytest.mark.parametrize(ROW, [
        param([], {"tz": "Asia/Tokyo"},
              line("Monday January 05, 2004 18:07:03"), id="Tokyo"),
        param(["-u"], {"tz": "Asia/Tokyo"},
              line("Monday January 05, 2004 09:07:03"), id="Tokyo-utc"),
        param(["-f", "%a %d %H"], {"tz": "Pacific/Kiritimati",
                                   "at": "2004-01-05 12:00:00"},
              line("Tue 06 02"), id="Kiritimati"),
        param(["-f", "%a %d %H", "-u"], {"tz": "Pacific/Kiritimati",
                                         "at": "2004-01-05 12:00:00"},
              line("Mon 05 12"), id="Kiritimati-utc"),
        param(["-f", "%I %p %P", "-u"], {"tz": "America/New_York",
                                         "at": "2004-01-05 00:30:00"},
              line("12 a.m. AM"), id="New_York-utc-midnight"),
        # A zone the system does not have is UTC.
        param(["-f", "%H:%M:%S %Z"], {"tz": "Europe/Berln"},
              line("09:07:03 TZ Unknown"), id="no-such-zone"),
    ])
    def test_local_time_and_utc(self, tolvex, args, options, expected):
        assert tolvex.run(args, **options) == tolvex.expected(expected)

    @pytest.mark.parametrize("at, text", [
        # Before 1970 the count of days is negative.
        param("1900-02-28 23:59:59", "Wednesday 28 February 1900 23:59:59 3",
              id="1900-02-28"),
        param("1900-03-01 00:00:00", "Thursday 01 March 1900 00:00:00 4",
              id="1900-03-01"),
        param("1968-02-29 06:00:00", "Thursday 29 February 1968 06:00:00 4",
              id="1968-02-29"),
        param("1968-03-01 00:00:00", "Friday 01 March 1968 00:00:00 5",
              id="1968-03-01"),
        param("1969-12-31 00:00:00", "Wednesday 31 December 1969 00:00:00 3",
              id="1969-12-31"),
        param("1969-12-31 23:59:59", "Wednesday 31 December 1969 23:59:59 3",
              id="1969-12-31-last"),
        param("1970-01-01 00:00:00", "Thursday 01 January 1970 00:00:00 4",
              id="1970-01-01"),
        param("2000-02-29 12:00:00", "Tuesday 29 February 2000 12:00:00 2",
              id="2000-02-29"),
        param("2023-12-31 23:59:59", "Sunday 31 December 2023 23:59:59 0",
              id="2023-12-31"),
        param("2024-02-29 23:59:59", "Thursday 29 February 2024 23:59:59 4",
              id="2024-02-29"),
        param("2024-03-01 00:00:00", "Friday 01 March 2024 00:00:00 5",
              id="2024-03-01"),
        param("2038-01-19 03:14:08", "Tuesday 19 January 2038 03:14:08 2",
              id="2038-01-19"),
        param("2100-03-01 06:30:00", "Monday 01 March 2100 06:30:00 1",
              id="2100-03-01"),
    ])
    def test_utc_calendar(self, tolvex, at, text):
        assert (tolvex.run(["-uf", "%A %d %B %Y %H:%M:%S %w"], at=at) ==
                tolvex.expected(line(text)))

    @pytest.mark.parametrize(ROW, [
        param(["-f", "%Y"], {}, line("2004"), id="separate"),
        param(["-f%Y"], {}, line("2004"), id="attached"),
        param(["-f%Y", "-f%m"], {}, line("01"), id="attached-twice"),
        param(["-uf%H"], {"tz": "Asia/Tokyo"}, line("09"), id="cluster"),
        param(["-f", "%C|%y|%e|%w|%b|%B|%A|%a|%M|%S"], {},
              line("20|04|5|1|Jan|January|Monday|Mon|07|03"),
              id="directives"),
        # Each two-digit field at 10, the least that needs no zero.
        param(["-f", "%d %H %I %M %m %S"], {"at": "2025-10-10 10:10:10"},
              line("10 10 10 10 10 10"), id="two-digits-at-10"),
        param(["-f", "x%Yy 100%"], {}, line("x2004y 100"), id="literals"),
        param(["-u", "-f", "%Y-%m-%d/%Z"], {}, line("2004-01-05/GMT"),
              id="utc-zone"),
        param(["-f", "%Y", "-u"], {"tz": "Asia/Tokyo",
                                   "at": "2004-12-31 20:00:00"},
              line("2004"), id="utc-after-format"),
    ])
    def test_formats(self, tolvex, args, options, expected):
        assert tolvex.run(args, **options) == tolvex.expected(expected)

    @pytest.mark.parametrize(ROW, [
        param(["-f"], {}, line(""), id="no-text"),
        param(["-f", "-u"], {}, line("-u"), id="option-as-text"),
        param(["-f", "%%|%q%E%1"], {}, line("%|qE1"), id="unknown"),
        param(["-f", "a%nb%tc"], {}, line("a\nb\tc"), id="newline-tab"),
        param(["-f", "%s%n%x%%d%"], {}, line("s\nx%d"), id="printf-like"),
        param(["-u", "-f", "%Z"], {}, line("GMT"), id="utc-zone"),
        # No file-name wildcards are expanded.
        param(["-f", "*"], {}, line("*"), id="star"),
        param(["-f", "?.txt"], {}, line("?.txt"), id="question-mark"),
        param(["-f", "two words"], {}, line("two words"), id="space"),
    ])
    def test_formats_without_the_clock(self, tolvex, args, options,
                                       expected):
        assert tolvex.run(args, **options) == tolvex.expected(expected)

    @pytest.mark.parametrize(ROW, [
        param(["today", "-u"], {"tz": "Asia/Tokyo"},
              line("Monday January 05, 2004 18:07:03"), id="word"),
        param(["-", "-x"], {}, line("Monday January 05, 2004 09:07:03"),
              id="dash"),
        param(["-u", "word", "-x"], {},
              line("Monday January 05, 2004 09:07:03"), id="after-u"),
        param(["-u", "-u", "-u"], {},
              line("Monday January 05, 2004 09:07:03"), id="u-three-times"),
        # Windows' option marks are words here, on Windows too.
        param(["/?"], {}, line("Monday January 05, 2004 09:07:03"),
              id="slash-question-mark"),
        param(["/u", "-f", "%Y"], {"tz": "Asia/Tokyo"},
              line("Monday January 05, 2004 18:07:03"), id="slash-u"),
    ])
    def test_options_end_at_the_first_word(self, tolvex, args, options,
                                           expected):
        assert tolvex.run(args, **options) == tolvex.expected(expected)

    @pytest.mark.parametrize(ROW, [
        param(["-u", "-f", "%%"], {}, line("%"), id="u-f"),
        param(["-f", "%%", "-u"], {}, line("%"), id="f-u"),
        param(["-u", "-u", "-u", "-u"], {}, usage_error(), id="four-words"),
        param(["-f", "%Y", "-u", "x"], {}, usage_error(), id="word-after"),
        # A repeated -f fits only with an attached text.
        param(["-f", "%Y", "-f", "%m"], {}, usage_error(),
              id="f-twice-separate"),
        param(["-f%Y", "-f", "%%"], {}, line("%"), id="f-twice-attached"),
    ])
    def test_argument_limit(self, tolvex, args, options, expected):
        assert tolvex.run(args, **options) == tolvex.expected(expected)

    # No option asks for help.
    @pytest.mark.parametrize("args", [
        param(["-x"], id="x"),
        param(["-u", "-x"], id="u-x"),
        param(["-ux"], id="cluster-ux"),
        param(["--"], id="double-dash"),
        param(["-:"], id="colon"),
        param(["-h"], id="h"),
        param(["--help"], id="help"),
    ])
    def test_usage_errors(self, tolvex, args):
        assert tolvex.run(args) == tolvex.expected(usage_error())

    @pytest.mark.usefixtures("native")
    @pytest.mark.parametrize("argv0", [
        param("/opt/tools/bin/tolvex", id="path"),
        # A % in the program name is text, not a format.
        param("%s%n%x", id="percents"),
    ])
    def test_program_name_as_typed(self, tolvex, argv0):
        assert (tolvex.run(["-x"], argv0=argv0) ==
                tolvex.expected(usage_error(argv0)))

    @pytest.mark.parametrize(ROW, [
        param([], {"stdout": "/dev/full"}, FAILED_WRITE, id="dev-full"),
        param([], {"stdout": "/dev/null"}, Result(0, None, b""),
              id="dev-null"),
        # Standard output closed by the shell that starts the program.
        param([], {"command": ["sh", "-c", 'exec "$@" >&-', "sh", PROGRAM]},
              Result(1, b"", b"Error: write failed\n"), id="closed"),
    ])
    def test_failed_write(self, tolvex, args, options, expected):
        assert tolvex.run(args, **options) == tolvex.expected(expected)

    # Every allocation fails. tolvex allocates nothing: its usage error (for
    # a long program name too, which is cut) and its line are what they are
    # with memory. (The C library's zone reading may allocate: its zone then
    # falls back to UTC, so the zones here are UTC's.)
    @pytest.mark.usefixtures("native")
    @pytest.mark.parametrize(ROW, [
        param(["-x"], {}, usage_error(), id="usage"),
        param(["-x"], {"argv0": "p" * 5000}, usage_error("p" * 4095),
              id="usage-long-name"),
        param([], {}, line("Monday January 05, 2004 09:07:03"),
              id="default"),
        param(["-f", "%Y-%m-%d %Z"], {}, line("2004-01-05 TZ Unknown"),
              id="zone"),
        param(["-u", "-f", "%Y-%m-%d %H:%M/%Z"], {"tz": "Asia/Tokyo"},
              line("2004-01-05 09:07/GMT"), id="utc-Tokyo"),
        param(["-f", "x" * 100000], {}, line("x" * 100000), id="long-format"),
    ])
    def test_no_memory_to_be_had(self, tolvex, args, options, expected):
        assert (tolvex.run(args, preload="fail_malloc", **options) ==
                tolvex.expected(expected))


NEW_YORK, TOKYO = "America/New_York", "Asia/Tokyo"
EASTERN = zone_line("EST", "Eastern Standard Time")
EASTERN_SUMMER = zone_line("EDT", "Eastern Daylight Time")


class TestPastTheYear2038:
    """A clock past 2038, where a 32-bit time_t runs out: the line and the
    zone's year, in a zone with daylight time and one without, on every
    target (on a 32-bit one, the program asks for 64-bit time)."""

    @pytest.mark.parametrize("args, tz, at, expected", [
        param([], NEW_YORK, "2040-06-01 12:00:00",
              line("Friday June 01, 2040 08:00:00"), id="2040-New_York"),
        param(["-u"], NEW_YORK, "2040-06-01 12:00:00",
              line("Friday June 01, 2040 12:00:00"), id="2040-utc"),
        param([], TOKYO, "2040-06-01 12:00:00",
              line("Friday June 01, 2040 21:00:00"), id="2040-Tokyo"),
        param([], NEW_YORK, "2100-03-01 12:00:00",
              line("Monday March 01, 2100 07:00:00"), id="2100-New_York"),
        param([], TOKYO, "2100-03-01 06:30:00",
              line("Monday March 01, 2100 15:30:00"), id="2100-Tokyo"),
        param(["-f", "%Z"], NEW_YORK, "2040-01-15 12:00:00", EASTERN,
              id="2040-winter-zone"),
        param(["-f", "%Z"], NEW_YORK, "2040-06-01 12:00:00", EASTERN_SUMMER,
              id="2040-summer-zone"),
        param(["-f", "%Z"], NEW_YORK, "2100-03-01 12:00:00", EASTERN,
              id="2100-winter-zone"),
        param(["-f", "%Z"], NEW_YORK, "2100-07-15 12:00:00", EASTERN_SUMMER,
              id="2100-summer-zone"),
        param(["-f", "%Z"], TOKYO, "2040-06-01 12:00:00", line("TZ Unknown"),
              id="2040-Tokyo-zone"),
        param(["-f", "%Z"], TOKYO, "2100-03-01 06:30:00", line("TZ Unknown"),
              id="2100-Tokyo-zone"),
    ])
    def test_line_and_zone_name(self, tolvex, args, tz, at, expected):
        assert tolvex.run(args, tz=tz, at=at) == tolvex.expected(expected)


def far_utc(year, month, day, hour, minute, second):
    """(seconds since the epoch, the datetime of the same day of the week
    and year in the 400-year cycle) for a UTC time of any year: Python's
    dates stop at 9999, and the calendar repeats every 146,097 days, a whole
    number of weeks."""
    cycles = (year - 2000) // 400
    same = datetime.datetime(year - 400 * cycles, month, day, hour, minute,
                             second, tzinfo=datetime.timezone.utc)
    return int(same.timestamp()) + cycles * 146097 * 86400, same


OUT_OF_RANGE = Result(1, b"", b"Error: clock out of range\n")
EVERY = "%a %m-%d %H:%M:%S"


def record_year_rows():
    """The first and last seconds the record holds, and the seconds past
    them, in local time and UTC; local time in the next year (Tokyo) or the
    year before (New York) while UTC is still in range; a zone behind UTC
    at the end of the range."""
    rows = []
    for year, when in [(65535, (12, 31, 23, 59, 59)), (0, (1, 1, 0, 0, 0))]:
        seconds, same = far_utc(year, *when)
        printed = line("%d %s" % (year, expected_line(EVERY, same)))
        past = seconds + (1 if year else -1)
        for flag in ["-f", "-uf"]:
            args = [flag, "%Y " + EVERY]
            rows += [param(seconds, args, "UTC", printed,
                           id="%d%s" % (year, flag)),
                     param(past, args, "UTC", OUT_OF_RANGE,
                           id="past-%d%s" % (year, flag))]
    late, same = far_utc(65535, 12, 31, 15, 0, 0)
    early, _ = far_utc(0, 1, 1, 4, 0, 0)
    return rows + [
        param(late, ["-f", "%Y"], TOKYO, OUT_OF_RANGE, id="Tokyo-past-65535"),
        param(late, ["-uf", "%Y " + EVERY], TOKYO,
              line("65535 " + expected_line(EVERY, same)),
              id="Tokyo-utc-65535"),
        param(early, ["-f", "%Y"], NEW_YORK, OUT_OF_RANGE,
              id="New_York-before-0"),
        param(early, ["-uf", "%Y"], NEW_YORK, line("0"), id="New_York-utc-0"),
        param(late, ["-f", "%Y"], "<-10>10", line("65535"), id="west-65535"),
        param(late, ["-uf", "%Y"], "<-10>10", line("65535"),
              id="west-utc-65535"),
    ]


@pytest.mark.usefixtures("native")
class TestClockOutOfRange:
    """A clock whose year the calendar record's 16-bit field cannot hold
    (0 to 65535), or that the C library cannot convert: no line, an error,
    status 1; local time and UTC alike. The frozen clock stands still at
    any second of the 64-bit range."""

    @pytest.mark.parametrize("at, args, tz, expected", record_year_rows())
    def test_the_records_years(self, tolvex, at, args, tz, expected):
        assert tolvex.run(args, tz=tz, at=at) == tolvex.expected(expected)

    # Year 70021, where the C library still converts; the largest and
    # smallest 64-bit times, where it cannot. %Z too, and the default line.
    @pytest.mark.parametrize("at", [
        param(2147483647000, id="year-70021"),
        param(2**63 - 1, id="largest"),
        param(-2**63, id="smallest")])
    @pytest.mark.parametrize("tz", [NEW_YORK, "UTC"])
    @pytest.mark.parametrize("args", [
        param([], id="default"), param(["-u"], id="utc"),
        param(["-f", "%Y %Z"], id="zone"), param(["-uf", "%Y"], id="year")])
    def test_clocks_far_out(self, tolvex, at, tz, args):
        assert tolvex.run(args, tz=tz, at=at) == tolvex.expected(OUT_OF_RANGE)


@pytest.mark.usefixtures("native")
class TestClockUnreadable:
    """A clock that cannot be read (every reading of the wall clock fails,
    the project's clock preload told to fail): no line, an error, status 1;
    local time and UTC, in any zone, whatever the format."""

    @pytest.mark.parametrize("tz", [
        param("UTC", id="UTC"), param(NEW_YORK, id="New_York"),
        param(None, id="unset")])
    @pytest.mark.parametrize("args", [
        param([], id="default"), param(["-u"], id="utc"),
        param(["-f", "%Y-%m-%d %Z"], id="zone"),
        param(["-u", "-f", "%Y-%m-%d"], id="utc-format")])
    def test_every_reading_fails(self, tolvex, tz, args):
        assert (tolvex.run(args, tz=tz,
                           extra_env={"STEP_CLOCK_FAIL": "1"}) ==
                tolvex.expected(Result(1, b"",
                                       b"Error: clock unreadable\n")))
