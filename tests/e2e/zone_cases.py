"""%Z: zone names in both hemispheres and states, years with and without
daylight time, rules and files as the C library reads them, abbreviations
of any bytes, and the system's own zone.

The judgement of a zone's year on its own, against the C library's scans
for years of every shape and zone files it refuses, is unit-tested
(tests/unit/zone_year_test.cc); the cases here are of the whole program."""

import calendar
import os
import pathlib
import shutil
import struct
import subprocess
import tempfile
import time

import pytest

import runs
from harness import PROGRAM, OnWine, compiled_zone, line, zone_line

param = pytest.param
JAN, JUL = "2025-01-15 12:00:00", "2025-07-15 12:00:00"
EASTERN = zone_line("EST", "Eastern Standard Time")
EASTERN_SUMMER = zone_line("EDT", "Eastern Daylight Time")


class TestZoneName:

    @pytest.mark.parametrize("args, tz, at, expected", [
        # Both hemispheres, in winter and in summer.
        param(["-f", "%Z"], "America/New_York", JAN, EASTERN,
              id="New_York-winter"),
        param(["-f", "%Z"], "America/New_York", JUL, EASTERN_SUMMER,
              id="New_York-summer"),
        param(["-f", "%Z"], "Australia/Sydney", JAN,
              zone_line("AEDT", "AUS Eastern Daylight Time"),
              id="Sydney-summer"),
        param(["-f", "%Z"], "Australia/Sydney", JUL,
              zone_line("AEST", "AUS Eastern Standard Time"),
              id="Sydney-winter"),
        param(["-f", "%Z"], ":Europe/Berlin", JAN,
              zone_line("CET", "Central Europe Standard Time"),
              id="Berlin-winter"),
        param(["-f", "%Z"], ":Europe/Berlin", JUL,
              zone_line("CEST", "Central Europe Daylight Time"),
              id="Berlin-summer"),
        # Half an hour of daylight time: Lord Howe Island at +11 from
        # +10:30. Wine gives such a zone a whole hour, and finds no Windows
        # name for it.
        param(["-f", "%H:%M %Z"], "Australia/Lord_Howe", JAN,
              OnWine(line("23:00 +11"), wine=line("23:30 ")),
              id="Lord_Howe-summer"),
        param(["-f", "%H:%M %Z"], "Australia/Lord_Howe", JUL,
              zone_line("22:30 +1030", "22:30 "), id="Lord_Howe-winter"),
        # No daylight-saving time that year.
        param(["-f", "%Z"], "Asia/Tokyo", JAN, line("TZ Unknown"),
              id="Tokyo"),
        param(["-f", "%Z"], "UTC", JUL, line("TZ Unknown"), id="UTC"),
        # Dropped daylight-saving time in 2019: judged by the year.
        param(["-f", "%Z"], "America/Sao_Paulo", "2004-01-15 12:00:00",
              zone_line("-02", "E. South America Daylight Time"),
              id="Sao_Paulo-2004-summer"),
        param(["-f", "%Z"], "America/Sao_Paulo", "2004-07-15 12:00:00",
              zone_line("-03", "E. South America Standard Time"),
              id="Sao_Paulo-2004-winter"),
        param(["-f", "%Z"], "America/Sao_Paulo", "2020-01-15 12:00:00",
              line("TZ Unknown"), id="Sao_Paulo-2020"),
        # Negative DST: standard time is +01, daylight time +00 during
        # Ramadan. (Wine sees no daylight time there.) From September 2026
        # on, the zone database has Morocco at +00 all year.
        param(["-f", "%Z"], "Africa/Casablanca", "2025-12-01 12:00:00",
              zone_line("+01", "TZ Unknown"), id="Casablanca"),
        # POSIX rule strings.
        param(["-f", "%Z"], "EST5EDT,M3.2.0,M11.1.0", JAN, EASTERN,
              id="rule-winter"),
        param(["-f", "%Z"], "EST5EDT,M3.2.0,M11.1.0", JUL, EASTERN_SUMMER,
              id="rule-summer"),
        param(["-f", "%Z"], "<+0330>-3:30", JUL, line("TZ Unknown"),
              id="rule-without-daylight"),
        # Daylight time that begins in December and runs into the next
        # year still makes the year one with daylight time. (Wine finds no
        # Windows zone for these years and gives an empty name.)
        param(["-f", "%Z"], "Australia/Perth", "2006-07-15 12:00:00",
              zone_line("AWST", ""), id="Perth-2006"),
        param(["-f", "%Z"], "America/Argentina/Buenos_Aires",
              "2007-07-15 12:00:00", zone_line("-03", ""),
              id="Buenos_Aires-2007"),
    ])
    def test_zone_names(self, tolvex, args, tz, at, expected):
        assert tolvex.run(args, tz=tz, at=at) == tolvex.expected(expected)

    # Not on Wine: Windows asks the system when %Z is expanded. The clock
    # moves on a second at every reading: the line is read at 01:59:59
    # EST, the last second before daylight time.
    @pytest.mark.usefixtures("linux")
    def test_zone_name_belongs_to_the_lines_instant(self, tolvex):
        assert (tolvex.run(["-f", "%H:%M:%S %Z"], tz="America/New_York",
                           at="2026-03-08 06:59:59", step=True) ==
                tolvex.expected(line("01:59:59 EST")))

    @pytest.mark.parametrize("tz", ["America/New_York", "Asia/Tokyo",
                                    "Australia/Sydney"])
    def test_utc_is_gmt_in_any_zone(self, tolvex, tz):
        assert (tolvex.run(["-u", "-f", "%Z"], tz=tz) ==
                tolvex.expected(line("GMT")))

    @pytest.mark.parametrize("args, expected", [
        param(["-f", "%H %Z|%Z"], OnWine(line("08 EDT|EDT"), wine=line(
            "08 Eastern Daylight Time|Eastern Daylight Time")),
              id="zone-twice"),
        param([], line("Tuesday July 15, 2025 08:00:00"), id="default"),
    ])
    def test_every_directive_asks_again(self, tolvex, args, expected):
        assert (tolvex.run(args, tz="America/New_York", at=JUL) ==
                tolvex.expected(expected))


# Not on Wine: Windows judges its own zones.
@pytest.mark.usefixtures("linux")
class TestZoneYear:
    """%Z for years of kinds the unit tests do not hold: rules and zone
    files of the database that the C library reads its own way, years
    before 1970, and zones without data to read."""

    @pytest.mark.parametrize("tz, at, expected", [
        # An hour of daylight time on the year's last day alone.
        param("AAA3BBB,J365/1,J365/3", JAN, "AAA", id="last-day-hour"),
        # The clock falls back from 8:00 to 22:00 on 1 January: the year
        # begins, returns to the year before and begins again, and this is
        # the daylight time in between.
        param("AAA24BBB0,J1/-22,J1/8", "2025-01-01 02:00:00", "BBB",
              id="year-begins-twice"),
        # Before 1970: CEST from 2 to 12 April 1945; in Accra, 1942's
        # daylight time is 1 January from 00:00 to 02:00.
        param("Europe/Vienna", "1945-01-15 12:00:00", "CET", id="Vienna-1945"),
        param("Africa/Accra", "1942-07-15 12:00:00", "+0030",
              id="Accra-1942"),
        # Daylight time dropped for good, in a zone that once had it.
        param("Europe/Minsk", "2015-01-15 12:00:00", "TZ Unknown",
              id="Minsk-2015"),
    ])
    def test_kinds_of_year(self, tolvex, tz, at, expected):
        assert (tolvex.run(["-f", "%Z"], tz=tz, at=at) ==
                tolvex.expected(line(expected)))

    # No file that can be read, and paths of 4096 bytes or more, which the
    # system opens for no program (the C library then takes UTC): the year
    # is asked of the C library alone, hour by hour.
    @pytest.mark.parametrize("tz, extra_env", [
        param(":", None, id="colon"),
        param(":/dev/null", None, id="dev-null"),
        param(":" + "/" * 4096 + "usr/share/zoneinfo/America/New_York", None,
              id="long-path"),
        param("America/New_York", {"TZDIR": "/" * 4096 + "usr/share/zoneinfo"},
              id="long-TZDIR"),
    ])
    def test_zones_without_data_to_read(self, tolvex, tz, extra_env):
        assert (tolvex.run(["-f", "%H %Z"], tz=tz, at=JUL,
                           extra_env=extra_env) ==
                tolvex.expected(line("12 TZ Unknown")))

    @pytest.mark.parametrize("args, tz, at, expected", [
        # Blanks and a second sign before the hours: the C library reads
        # on, and finds a daylight part.
        param(["-f", "%Z"], "EST+ 5EDT,M3.2.0,M11.1.0", JAN, "EST",
              id="blank"),
        param(["-f", "%Z"], "EST-+5EDT,M3.2.0,M11.1.0", JAN, "EST",
              id="minus-plus"),
        param(["-f", "%Z"], "EST+-5EDT,M3.2.0,M11.1.0", JAN, "EST",
              id="plus-minus"),
        # From the colon on (and colons past the seconds), a daylight part
        # with an empty name, from 05:00 UTC on 1 January: before it,
        # standard time in a local year with daylight time.
        param(["-f", "%Y %H %Z"], "EST5:", "2025-01-01 02:00:00",
              "2024 21 EST", id="colon"),
        param(["-f", "%Y %H %Z"], "EST5:00:00:00", "2025-01-01 02:00:00",
              "2024 21 EST", id="colons"),
        # Lower-case names, with a daylight part without rules.
        param(["-f", "%Z"], "abc3def", JAN, "abc", id="lower-case"),
    ])
    def test_rules_read_as_the_c_library_reads_them(self, tolvex, args, tz,
                                                    at, expected):
        assert (tolvex.run(args, tz=tz, at=at) ==
                tolvex.expected(line(expected)))


ABBREVIATION_RULES = (b"Rule T 2000 2030 - Mar lastSun 1:00u 1:00 D\n"
                      b"Rule T 2000 2030 - Oct lastSun 1:00u 0 -\n")
# Zone, its abbreviations (standard/daylight, or %s for the rules' letters:
# none in standard time), and %Z in January and in July.
ABBREVIATION_ZONES = [
    ("Cyrillic", "МСК/МСЛ", "МСК", "МСЛ"),
    ("Euro", "€ST/€DT", "€ST", "€DT"),
    # A surrogate pair each, in UTF-16; planes 1 and 2.
    ("Astral", "𝐄𝐒𝐓/𠮷𝐃𝐓", "𝐄𝐒𝐓", "𠮷𝐃𝐓"),
    # Bytes that are not UTF-8 each become U+FFFD.
    ("Invalid", b"A\xffB/\xc3Z\x80", "A\ufffdB", "\ufffdZ\ufffd"),
    ("Empty", "%s", "", "D"),
]
ABBREVIATION_SOURCE = ABBREVIATION_RULES + b"".join(
    b"Zone %s 3:00 T %s\n" % (name.encode(), abbreviations if isinstance(
        abbreviations, bytes) else abbreviations.encode())
    for name, abbreviations, _, _ in ABBREVIATION_ZONES)


# Not on Wine: Windows gives its own zone names.
@pytest.mark.usefixtures("linux")
class TestZoneAbbreviations:
    """%Z for abbreviations of any bytes, from zones that zic compiles here:
    daylight time from the last Sunday of March to the last Sunday of
    October (ABBREVIATION_RULES)."""

    @pytest.mark.parametrize("zone, at, text", [
        param(name, at, text, id="%s-%s" % (name, month))
        for name, _, january, july in ABBREVIATION_ZONES
        for month, at, text in [("Jan", "2005-01-15 12:00:00", january),
                                ("Jul", "2005-07-15 12:00:00", july)]])
    def test_non_ascii_and_empty_abbreviations(self, tolvex, zone, at, text):
        tz = compiled_zone(ABBREVIATION_SOURCE, zone, colon=False)
        assert (tolvex.run(["-f", "%Z"], tz=tz, at=at) ==
                tolvex.expected(line(text.encode())))


@pytest.fixture(scope="module")
def mount_namespace():
    """Skips unless this process may mount in a private mount namespace: as
    root, where the sandbox allows it."""
    if runs.run_limited(["unshare", "-m", "true"], stdin=subprocess.DEVNULL,
                        stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL) != 0:
        pytest.skip("cannot bind-mount in a private mount namespace "
                    "(unshare -m needs root, and a sandbox that allows it)")


# Not on Wine: Windows reads no zone files.
@pytest.mark.usefixtures("linux", "mount_namespace")
class TestSystemZone:
    """TZ unset, as most machines run the program: the zone is the system's,
    /etc/localtime. Each run happens in a private mount namespace in which
    that file is another zone, so the machine's own zone does not change."""

    # The zone file replaces /etc/localtime (or what it links to) in the
    # namespace alone; then the program runs there with TZ unset, the clock
    # preloaded into it alone (PROGRAM).
    SCRIPT = 'mount --bind "$1" /etc/localtime && shift && exec "$@"'

    @pytest.mark.parametrize("zone, at, expected", [
        param("America/New_York", JAN, "07 EST", id="New_York-winter"),
        param("America/New_York", JUL, "08 EDT", id="New_York-summer"),
        param("Asia/Tokyo", JAN, "21 TZ Unknown", id="Tokyo-winter"),
        param("Asia/Tokyo", JUL, "21 TZ Unknown", id="Tokyo-summer"),
    ])
    def test_system_zone_with_and_without_daylight_time(self, tolvex, zone,
                                                        at, expected):
        command = ["unshare", "-m", "sh", "-c", self.SCRIPT, "sh",
                   os.path.join("/usr/share/zoneinfo", zone), PROGRAM]
        assert (tolvex.run(["-f", "%H %Z"], tz=None, at=at, command=command)
                == tolvex.expected(line(expected)))

    def test_a_file_the_reader_does_not_take_is_judged_by_the_c_library(
            self, tolvex):
        # UTC, and daylight time an hour ahead for 100 days of 2025, in a
        # file whose UT/local flags are given for one type of its two: the
        # format forbids that, the C library reads it all the same. Taken
        # for UTC, the year would have no daylight time.
        path = os.path.join(tolvex.workdir, "one-flag-of-two")
        with open(path, "wb") as f:
            f.write(tzif_with_one_ut_flag(
                calendar.timegm((2025, 3, 1, 0, 0, 0)), 100 * 86400))
        command = ["unshare", "-m", "sh", "-c", self.SCRIPT, "sh", path,
                   PROGRAM]
        assert (tolvex.run(["-f", "%H %Z"], tz=None, at=JAN, command=command)
                == tolvex.expected(line("12 UTC")))


    @pytest.mark.usefixtures("native")
    def test_a_set_user_id_program_reads_the_system_zone(self, tolvex,
                                                         request):
        # Half an hour of daylight time on 10 April of every year to 2037,
        # which only the zone file's own transitions show. The program is
        # set-user-ID to nobody and run by root, so the C library takes it
        # for a secure program: it ignores LD_PRELOAD, so the run is on the
        # host's clock.
        if tolvex.emulator:
            pytest.skip("the program runs through an emulator")
        if "ASAN_OPTIONS" in os.environ:
            pytest.skip("the sanitizers' leak check cannot trace a "
                        "set-user-ID program")
        source = (b"Rule H 1970 2037 - Apr 10 0:15u 1:00 D\n"
                  b"Rule H 1970 2037 - Apr 10 0:45u 0 S\n"
                  b"Zone HalfHour 0:00 H H%sT\n")
        if time.gmtime().tm_year > 2037:
            pytest.skip("the zone's transitions end with 2037")
        # The program and the zone where nobody may run and read them,
        # whatever the umask and the work folder's mode: a folder of the
        # system's temporary folder, open to all.
        folder = pathlib.Path(tempfile.mkdtemp())
        request.addfinalizer(lambda: shutil.rmtree(folder))
        folder.chmod(0o755)
        zone = folder / "HalfHour"
        shutil.copy(os.path.join(tolvex.compile_zones(source), "HalfHour"),
                    zone)
        zone.chmod(0o644)
        program = folder / "tolvex"
        shutil.copy(tolvex.program, program)
        os.chown(program, 65534, 65534)
        program.chmod(0o4755)
        if os.statvfs(folder).f_flag & os.ST_NOSUID:
            pytest.skip("the temporary folder's file system ignores "
                        "set-user-ID")
        closed = [p for p in folder.parents if not os.stat(p).st_mode & 0o001]
        if closed:
            pytest.skip("%s is closed to other users" % closed[0])
        command = ["unshare", "-m", "sh", "-c", self.SCRIPT, "sh", str(zone),
                   str(program)]
        result, instants = runs.on_host_clock(lambda: tolvex.run(
            ["-f", "%Z"], tz=None, at=None, command=command))
        assert result in [tolvex.expected(line(half_hour_zone_name(t)))
                          for t in instants]


def half_hour_zone_name(instant):
    """The HalfHour zone's name at `instant`, seconds from the epoch."""
    t = time.gmtime(instant)
    daylight = ((t.tm_mon, t.tm_mday, t.tm_hour) == (4, 10, 0)
                and 15 <= t.tm_min < 45)
    return "HDT" if daylight else "HST"


def tzif_with_one_ut_flag(start, length):
    """A version 2 zone file: UTC, then SUM an hour ahead from `start` for
    `length` seconds; a UT/local flag for the first type alone."""
    def block(time_format):
        times = struct.pack(">2" + time_format, start, start + length)
        return (b"TZif2" + bytes(15)
                + struct.pack(">6I", 1, 0, 0, 2, 2, 8) + times
                + bytes([1, 0]) + struct.pack(">iBB", 0, 0, 0)
                + struct.pack(">iBB", 3600, 1, 4) + b"UTC\0SUM\0"
                + bytes(1))
    return block("i") + block("q") + b"\nUTC0\n"
