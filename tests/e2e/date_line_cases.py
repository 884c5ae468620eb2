"""The date line: the default format, every directive, local time and UTC,
the options and their errors, a failed write, no memory to be had, the
clock past 2038, clocks whose year the calendar record cannot hold, and a
clock that cannot be read."""

import datetime

from expected_text import expected_line
from harness import (PROGRAM, Case, library, line, native, opened, table,
                     usage_error, zone_line)


class DateLine(Case):

    @table
    def test_default_format():
        return [
            ([], {"at": "2004-01-05 09:07:03"},
             line("Monday January 05, 2004 09:07:03")),
            ([], {"at": "2007-09-30 00:05:09"},
             line("Sunday September 30, 2007 00:05:09")),
            ([], {"at": "2010-12-31 23:59:59"},
             line("Friday December 31, 2010 23:59:59")),
        ]

    @table
    def test_local_time_and_utc():
        # 09:07:03 UTC is 18:07:03 in Tokyo and the next day on Kiritimati.
        return [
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
            # A zone the system does not have is UTC.
            (["-f", "%H:%M:%S %Z"], {"tz": "Europe/Berln"},
             line("09:07:03 TZ Unknown")),
        ]

    @table
    def test_utc_calendar():
        every = "%A %d %B %Y %H:%M:%S %w"
        return [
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
            ]]

    @table
    def test_formats():
        return [
            (["-f", "%Y"], line("2004")),
            (["-f%Y"], line("2004")),
            (["-f%Y", "-f%m"], line("01")),
            (["-uf%H"], {"tz": "Asia/Tokyo"}, line("09")),
            (["-f", "%C|%y|%e|%w|%b|%B|%A|%a|%M|%S"],
             line("20|04|5|1|Jan|January|Monday|Mon|07|03")),
            # Each two-digit field at 10, the least that needs no zero.
            (["-f", "%d %H %I %M %m %S"], {"at": "2025-10-10 10:10:10"},
             line("10 10 10 10 10 10")),
            (["-f", "x%Yy 100%"], line("x2004y 100")),
            (["-u", "-f", "%Y-%m-%d/%Z"], line("2004-01-05/GMT")),
            (["-f", "%Y", "-u"], {"tz": "Asia/Tokyo",
                                  "at": "2004-12-31 20:00:00"},
             line("2004")),
        ]

    @table
    def test_formats_without_the_clock():
        return [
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
        ]

    @table
    def test_options_end_at_the_first_word():
        return [
            (["today", "-u"], {"tz": "Asia/Tokyo"},
             line("Monday January 05, 2004 18:07:03")),
            (["-", "-x"], line("Monday January 05, 2004 09:07:03")),
            (["-u", "word", "-x"], line("Monday January 05, 2004 09:07:03")),
            (["-u", "-u", "-u"], line("Monday January 05, 2004 09:07:03")),
            # Windows' option marks are words here, on Windows too.
            (["/?"], line("Monday January 05, 2004 09:07:03")),
            (["/u", "-f", "%Y"], {"tz": "Asia/Tokyo"},
             line("Monday January 05, 2004 18:07:03")),
        ]

    @table
    def test_argument_limit():
        return [
            (["-u", "-f", "%%"], line("%")),
            (["-f", "%%", "-u"], line("%")),
            (["-u", "-u", "-u", "-u"], usage_error()),
            (["-f", "%Y", "-u", "x"], usage_error()),
            # A repeated -f fits only with an attached text.
            (["-f", "%Y", "-f", "%m"], usage_error()),
            (["-f%Y", "-f", "%%"], line("%")),
        ]

    @table
    def test_usage_errors():
        return [
            (["-x"], usage_error()),
            (["-u", "-x"], usage_error()),
            (["-ux"], usage_error()),
            (["--"], usage_error()),
            (["-:"], usage_error()),
            # No option asks for help.
            (["-h"], usage_error()),
            (["--help"], usage_error()),
        ]

    @native
    @table
    def test_program_name_as_typed():
        return [
            (["-x"], {"argv0": "/opt/tools/bin/tolvex"},
             usage_error("/opt/tools/bin/tolvex")),
            # A % in the program name is text, not a format.
            (["-x"], {"argv0": "%s%n%x"}, usage_error("%s%n%x")),
        ]

    @table
    def test_failed_write():
        failed = (1, b"", b"Error: write failed\n")
        return [
            ([], {"stdout": opened("/dev/full")}, failed),
            ([], {"stdout": opened("/dev/null")}, (0, b"", b"")),
            # Standard output closed by the shell that starts the program.
            ([], {"command": ["sh", "-c", 'exec "$@" >&-', "sh", PROGRAM]},
             failed),
        ]

    @native
    @table
    def test_no_memory_to_be_had():
        # Every allocation fails. tolvex allocates nothing: its usage error
        # (for a long program name too, which is cut) and its line are what
        # they are with memory. (The C library's zone reading may allocate:
        # its zone then falls back to UTC, so the zones here are UTC's.)
        fail_malloc = library("fail_malloc")
        none = {"preload": fail_malloc}
        long_name = {"preload": fail_malloc, "argv0": "p" * 5000}
        return [
            (["-x"], none, usage_error()),
            (["-x"], long_name, usage_error("p" * 4095)),
            ([], none, line("Monday January 05, 2004 09:07:03")),
            (["-f", "%Y-%m-%d %Z"], none, line("2004-01-05 TZ Unknown")),
            (["-u", "-f", "%Y-%m-%d %H:%M/%Z"],
             {"preload": fail_malloc, "tz": "Asia/Tokyo"},
             line("2004-01-05 09:07/GMT")),
            (["-f", "x" * 100000], none, line("x" * 100000)),
        ]


class PastTheYear2038(Case):
    """A clock past 2038, where a 32-bit time_t runs out: the line and the
    zone's year, in a zone with daylight time and one without, on every
    target (on a 32-bit one, the program asks for 64-bit time)."""

    @table
    def test_line_and_zone_name():
        new_york, tokyo = "America/New_York", "Asia/Tokyo"
        eastern = zone_line("EST", "Eastern Standard Time")
        eastern_summer = zone_line("EDT", "Eastern Daylight Time")
        return [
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
             eastern),
            (["-f", "%Z"], {"tz": new_york, "at": "2040-06-01 12:00:00"},
             eastern_summer),
            (["-f", "%Z"], {"tz": new_york, "at": "2100-03-01 12:00:00"},
             eastern),
            (["-f", "%Z"], {"tz": new_york, "at": "2100-07-15 12:00:00"},
             eastern_summer),
            (["-f", "%Z"], {"tz": tokyo, "at": "2040-06-01 12:00:00"},
             line("TZ Unknown")),
            (["-f", "%Z"], {"tz": tokyo, "at": "2100-03-01 06:30:00"},
             line("TZ Unknown")),
        ]


def far_utc(year, month, day, hour, minute, second):
    """(seconds since the epoch, the datetime of the same day of the week
    and year in the 400-year cycle) for a UTC time of any year: Python's
    dates stop at 9999, and the calendar repeats every 146,097 days, a whole
    number of weeks."""
    cycles = (year - 2000) // 400
    same = datetime.datetime(year - 400 * cycles, month, day, hour, minute,
                             second, tzinfo=datetime.timezone.utc)
    return int(same.timestamp()) + cycles * 146097 * 86400, same


OUT_OF_RANGE = (1, b"", b"Error: clock out of range\n")


def at(seconds, args, tz, expected):
    """A row of a clock frozen at `seconds`."""
    return (args, {"tz": tz, "at": seconds}, expected)


@native
class ClockOutOfRange(Case):
    """A clock whose year the calendar record's 16-bit field cannot hold
    (0 to 65535), or that the C library cannot convert: no line, an error,
    status 1; local time and UTC alike. The frozen clock stands still at
    any second of the 64-bit range."""

    @table
    def test_the_records_years():
        every = "%a %m-%d %H:%M:%S"
        cases = []
        for year, when in [(65535, (12, 31, 23, 59, 59)),
                           (0, (1, 1, 0, 0, 0))]:
            seconds, same = far_utc(year, *when)
            printed = line("%d %s" % (year, expected_line(every, same)))
            for args in [["-f", "%Y " + every], ["-uf", "%Y " + every]]:
                cases += [at(seconds, args, "UTC", printed),
                          at(seconds + (1 if year else -1), args, "UTC",
                                  OUT_OF_RANGE)]
        # Local time in the next year (Tokyo) or the year before (New
        # York) while UTC is still in range; a zone behind UTC at the end
        # of the range.
        late, same = far_utc(65535, 12, 31, 15, 0, 0)
        early, _ = far_utc(0, 1, 1, 4, 0, 0)
        cases += [
            at(late, ["-f", "%Y"], "Asia/Tokyo", OUT_OF_RANGE),
            at(late, ["-uf", "%Y " + every], "Asia/Tokyo",
                    line("65535 " + expected_line(every, same))),
            at(early, ["-f", "%Y"], "America/New_York",
                    OUT_OF_RANGE),
            at(early, ["-uf", "%Y"], "America/New_York", line("0")),
            at(late, ["-f", "%Y"], "<-10>10", line("65535")),
            at(late, ["-uf", "%Y"], "<-10>10", line("65535")),
        ]
        return cases

    @table
    def test_clocks_far_out():
        # Year 70021, where the C library still converts; the largest and
        # smallest 64-bit times, where it cannot. %Z too, and the default
        # line.
        return [
            at(seconds, args, tz, OUT_OF_RANGE)
            for seconds in [2147483647000, 2**63 - 1, -2**63]
            for tz in ["America/New_York", "UTC"]
            for args in [[], ["-u"], ["-f", "%Y %Z"], ["-uf", "%Y"]]]


@native
class ClockUnreadable(Case):
    """A clock that cannot be read (every reading of the wall clock fails,
    the project's clock preload told to fail): no line, an error, status 1;
    local time and UTC, in any zone, whatever the format."""

    @table
    def test_every_reading_fails():
        failing = {"extra_env": {"STEP_CLOCK_FAIL": "1"}}
        unreadable = (1, b"", b"Error: clock unreadable\n")
        return [
            (args, dict(failing, tz=tz), unreadable)
            for tz in ["UTC", "America/New_York", None]
            for args in [[], ["-u"], ["-f", "%Y-%m-%d %Z"],
                         ["-u", "-f", "%Y-%m-%d"]]]
