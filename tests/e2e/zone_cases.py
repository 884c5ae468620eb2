"""%Z: zone names in both hemispheres and states, years with and without
daylight time of every kind, abbreviations of any bytes."""

import os
import subprocess

import pytest

import runs
from harness import (PROGRAM, Case, Made, compiled_zone, line, on_platform,
                     skip_on, table, zone_line)


class ZoneName(Case):

    @table
    def test_zone_names():
        jan, jul = "2025-01-15 12:00:00", "2025-07-15 12:00:00"
        eastern = zone_line("EST", "Eastern Standard Time")
        eastern_summer = zone_line("EDT", "Eastern Daylight Time")
        return [
            # Both hemispheres, in winter and in summer.
            (["-f", "%Z"], {"tz": "America/New_York", "at": jan},
             eastern),
            (["-f", "%Z"], {"tz": "America/New_York", "at": jul},
             eastern_summer),
            (["-f", "%Z"], {"tz": "Australia/Sydney", "at": jan},
             zone_line("AEDT", "AUS Eastern Daylight Time")),
            (["-f", "%Z"], {"tz": "Australia/Sydney", "at": jul},
             zone_line("AEST", "AUS Eastern Standard Time")),
            (["-f", "%Z"], {"tz": ":Europe/Berlin", "at": jan},
             zone_line("CET", "Central Europe Standard Time")),
            (["-f", "%Z"], {"tz": ":Europe/Berlin", "at": jul},
             zone_line("CEST", "Central Europe Daylight Time")),
            # Half an hour of daylight time: Lord Howe Island at +11 from
            # +10:30. Wine gives such a zone a whole hour, and finds no
            # Windows name for it.
            (["-f", "%H:%M %Z"], {"tz": "Australia/Lord_Howe", "at": jan},
             on_platform(line("23:00 +11"), wine=line("23:30 "))),
            (["-f", "%H:%M %Z"], {"tz": "Australia/Lord_Howe", "at": jul},
             zone_line("22:30 +1030", "22:30 ")),
            # No daylight-saving time that year.
            (["-f", "%Z"], {"tz": "Asia/Tokyo", "at": jan}, line("TZ Unknown")),
            (["-f", "%Z"], {"tz": "UTC", "at": jul}, line("TZ Unknown")),
            # Dropped daylight-saving time in 2019: judged by the year.
            (["-f", "%Z"], {"tz": "America/Sao_Paulo",
                            "at": "2004-01-15 12:00:00"},
             zone_line("-02", "E. South America Daylight Time")),
            (["-f", "%Z"], {"tz": "America/Sao_Paulo",
                            "at": "2004-07-15 12:00:00"},
             zone_line("-03", "E. South America Standard Time")),
            (["-f", "%Z"], {"tz": "America/Sao_Paulo",
                            "at": "2020-01-15 12:00:00"},
             line("TZ Unknown")),
            # Negative DST: standard time is +01, daylight time +00 during
            # Ramadan. (Wine sees no daylight time there.) From September
            # 2026 on, the zone database has Morocco at +00 all year.
            (["-f", "%Z"], {"tz": "Africa/Casablanca",
                            "at": "2025-12-01 12:00:00"},
             zone_line("+01", "TZ Unknown")),
            # POSIX rule strings.
            (["-f", "%Z"], {"tz": "EST5EDT,M3.2.0,M11.1.0", "at": jan},
             eastern),
            (["-f", "%Z"], {"tz": "EST5EDT,M3.2.0,M11.1.0", "at": jul},
             eastern_summer),
            (["-f", "%Z"], {"tz": "<+0330>-3:30", "at": jul},
             line("TZ Unknown")),
            # Daylight time that begins in December and runs into the next
            # year still makes the year one with daylight time. (Wine finds
            # no Windows zone for these years and gives an empty name.)
            (["-f", "%Z"], {"tz": "Australia/Perth",
                            "at": "2006-07-15 12:00:00"},
             zone_line("AWST", "")),
            (["-f", "%Z"], {"tz": "America/Argentina/Buenos_Aires",
                            "at": "2007-07-15 12:00:00"},
             zone_line("-03", "")),
        ]

    @skip_on("wine", reason="Windows asks the system when %Z is expanded")
    @table
    def test_zone_name_belongs_to_the_lines_instant():
        # The clock moves on a second at every reading: the line is read at
        # 01:59:59 EST, the last second before daylight time.
        return [
            (["-f", "%H:%M:%S %Z"], {"tz": "America/New_York",
                                     "at": "2026-03-08 06:59:59",
                                     "step": True},
             line("01:59:59 EST")),
        ]

    @table
    def test_utc_is_gmt_in_any_zone():
        return [
            (["-u", "-f", "%Z"], {"tz": tz}, line("GMT"))
            for tz in ["America/New_York", "Asia/Tokyo", "Australia/Sydney"]]

    @table
    def test_every_directive_asks_again():
        return [
            (["-f", "%H %Z|%Z"], {"at": "2025-07-15 12:00:00",
                                  "tz": "America/New_York"},
             on_platform(line("08 EDT|EDT"), wine=line(
                 "08 Eastern Daylight Time|Eastern Daylight Time"))),
            ([], {"tz": "America/New_York", "at": "2025-07-15 12:00:00"},
             line("Tuesday July 15, 2025 08:00:00")),
        ]


def est5edt_folder(cut):
    """A folder for TZDIR holding, as EST5EDT, a zone file of one type of
    standard time: whole ("valid"), or without its closing rule's last line
    feed ("newline") or the rule itself ("no-rule")."""
    def make(target, stack):
        folder = target.compile_zones(b"Zone EST5EDT 3:00 - SST\n")
        with open(os.path.join(folder, "EST5EDT"), "rb") as f:
            valid = f.read()
        footer = valid.rindex(b"\n", 0, len(valid) - 1)
        data = {"no-rule": valid[:footer], "newline": valid[:footer + 1],
                "valid": valid}[cut]
        made = os.path.join(folder, cut)
        os.makedirs(made, exist_ok=True)
        with open(os.path.join(made, "EST5EDT"), "wb") as f:
            f.write(data)
        return made
    return Made("EST5EDT-" + cut, make)


@skip_on("wine", reason="Windows judges its own zones")
class ZoneYearExact(Case):
    """%Z for years whose daylight time the samples of the year miss, and
    rules and zone files of every kind."""

    @table
    def test_every_kind_of_year():
        jan, jul = "2025-01-15 12:00:00", "2025-07-15 12:00:00"
        return [
            # Daylight time that holds no 1st of a month: 14-28 June, 10-20
            # April (Julian days), and a week in December.
            (["-f", "%Z"], {"tz": "AAA3BBB,M6.2.0,M6.4.0", "at": jan},
             line("AAA")),
            (["-f", "%Z"], {"tz": "EST5EDT,J100,J110", "at": jan},
             line("EST")),
            (["-f", "%Z"], {"tz": "AAA3BBB,M12.2.0,M12.3.0", "at": jul},
             line("AAA")),
            # An hour of daylight time on the year's last day alone.
            (["-f", "%Z"], {"tz": "AAA3BBB,J365/1,J365/3", "at": jan},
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
            (["-f", "%Z"], {"tz": "Europe/Minsk",
                            "at": "2015-01-15 12:00:00"},
             line("TZ Unknown")),
        ]

    @table
    def test_zone_file_fourteen_hours_east():
        # Daylight time from 1 January to 1 June from 2031 on: none in
        # local 2030, whose 31 December at noon UTC is already 2031.
        tz = compiled_zone(
            b"Rule TR 2031 max - Jan 1 0:00 1:00 D\n"
            b"Rule TR 2031 max - Jun 1 0:00 0 S\n"
            b"Zone Test/Plus14 14:00 TR X%sT\n", "Test/Plus14")
        return [
            (["-f", "%Z"], {"tz": tz, "at": "2030-06-15 12:00:00"},
             line("TZ Unknown")),
            (["-f", "%Z"], {"tz": tz, "at": "2031-06-15 12:00:00"},
             line("XST")),
            (["-f", "%Z"], {"tz": tz, "at": "2031-03-15 12:00:00"},
             line("XDT")),
        ]

    @table
    def test_shapes_of_year_a_search_of_samples_misses():
        # An hour of daylight time just after local midnight on 1 January
        # of 2025 to 2030, 47 and 100 hours east and west of UTC.
        source = (
            b"Rule Big 2025 2030 - Jan 1 0:00 1:00 D\n"
            b"Rule Big 2025 2030 - Jan 1 2:00 0 S\n"
            b"Zone Test/East47 47:00 Big X%sT\n"
            b"Zone Test/West47 -47:00 Big Y%sT\n"
            b"Zone Test/East100 100:00 Big Z%sT\n"
            b"Zone Test/West100 -100:00 Big W%sT\n"
            # Daylight time from 23:30 on 31 December
            # 2024 to 00:10, when the clock falls back
            # into 2024: 2025's only daylight time is its
            # first ten minutes, the end of a period that
            # began in 2024.
            b"Zone Test/Late 0:00 - LST 2024 Dec 31 22:30u\n"
            b"    0:00 1:00 LDT 2024 Dec 31 23:10u\n"
            b"    0:00 - LST\n"
            # Half an hour of daylight time on 10 April
            # 2025, and one second.
            b"Zone Test/Half 0:00 - HST 2025 Apr 10 0:15u\n"
            b"    0:00 1:00 HDT 2025 Apr 10 0:45u\n"
            b"    0:00 - HST\n"
            b"Zone Test/Second 0:00 - SST 2025 Apr 10 0:20u\n"
            b"    0:00 1:00 SDT 2025 Apr 10 0:20:01u\n"
            b"    0:00 - SST\n")
        at = {"at": "2025-06-15 12:00:00"}
        return [
            (["-f", "%Y %Z"],
             dict(at, tz=compiled_zone(source, "Test/" + name)),
             line("2025 " + expected))
            for name, expected in [("East47", "XST"), ("West47", "YST"),
                                   ("East100", "ZST"), ("West100", "WST"),
                                   ("Late", "LST"), ("Half", "HST"),
                                   ("Second", "SST")]] + [
            # The clock falls back from 8:00 to 22:00 on 1 January: the
            # year begins, returns to the year before and begins again, with
            # daylight time in between.
            (["-f", "%Y-%m-%d %H %Z"],
             {"tz": "AAA24BBB0,J1/-22,J1/8", "at": "2025-01-01 02:00:00"},
             line("2025-01-01 02 BBB")),
            (["-f", "%Y-%m-%d %H %Z"], dict(at, tz="AAA24BBB0,J1/-22,J1/8"),
             line("2025-06-14 12 AAA")),
            # Daylight time in the year's last second alone.
            (["-f", "%Z"], dict(at, tz="AAA0BBB0,J365/23:59:59,J1/0"),
             line("AAA")),
        ]

    @table
    def test_zones_without_data_to_read():
        # No file that can be read, and paths of 4096 bytes or more, which
        # the system opens for no program (the C library then takes UTC):
        # the year is asked of the C library alone, hour by hour.
        long_path = ":" + "/" * 4096 + "usr/share/zoneinfo/America/New_York"
        return [
            (["-f", "%H %Z"], {"tz": tz, "at": "2025-07-15 12:00:00"},
             line("12 TZ Unknown"))
            for tz in [":", ":/dev/null", long_path]] + [
            (["-f", "%H %Z"],
             {"tz": "America/New_York", "at": "2025-07-15 12:00:00",
              "extra_env": {"TZDIR": "/" * 4096 + "usr/share/zoneinfo"}},
             line("12 TZ Unknown")),
        ]

    @table
    def test_zone_files_the_c_library_refuses():
        # A one-type standard-time file under TZDIR, named EST5EDT, as the C
        # library refuses it: then TZ is a rule, with daylight time in
        # summer. And the valid file, which has none.
        return [
            (["-f", "%Z"], {"tz": "EST5EDT", "at": "2025-01-15 12:00:00",
                            "extra_env": {"TZDIR": est5edt_folder(cut)}},
             line(expected))
            for cut, expected in [("no-rule", "EST"), ("newline", "EST"),
                                  ("valid", "TZ Unknown")]]

    @table
    def test_rules_read_as_the_c_library_reads_them():
        # Blanks and a second sign before the hours, and colons past the
        # seconds: the C library reads on, and finds a daylight part.
        jan = "2025-01-15 12:00:00"
        return [
            (["-f", "%Z"], {"tz": tz, "at": jan}, line("EST"))
            for tz in ["EST+ 5EDT,M3.2.0,M11.1.0", "EST-+5EDT,M3.2.0,M11.1.0",
                       "EST+-5EDT,M3.2.0,M11.1.0"]] + [
            # From the colon on, a daylight part with an empty name, from
            # 05:00 UTC on 1 January: before it, standard time in a local
            # year with daylight time.
            (["-f", "%Y %H %Z"], {"tz": tz, "at": "2025-01-01 02:00:00"},
             line("2024 21 EST")) for tz in ["EST5:", "EST5:00:00:00"]] + [
            # Lower-case names, with a daylight part without rules.
            (["-f", "%Z"], {"tz": "abc3def", "at": jan}, line("abc")),
        ]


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


@skip_on("wine", reason="Windows gives its own zone names")
class ZoneAbbreviations(Case):
    """%Z for abbreviations of any bytes, from zones that zic compiles here:
    daylight time from the last Sunday of March to the last Sunday of
    October (ABBREVIATION_RULES)."""

    @table
    def test_non_ascii_and_empty_abbreviations():
        source = ABBREVIATION_RULES
        for name, abbreviations, _, _ in ABBREVIATION_ZONES:
            if isinstance(abbreviations, str):
                abbreviations = abbreviations.encode()
            source += b"Zone %s 3:00 T %s\n" % (name.encode(), abbreviations)
        return [
            (["-f", "%Z"], {"tz": compiled_zone(source, name, colon=False),
                            "at": at},
             line(text.encode()))
            for name, _, january, july in ABBREVIATION_ZONES
            for at, text in [("2005-01-15 12:00:00", january),
                             ("2005-07-15 12:00:00", july)]]


def can_bind_mount():
    """Whether this process may mount in a private mount namespace: as
    root, where the sandbox allows it."""
    return runs.run_limited(["unshare", "-m", "true"],
                            stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL) == 0


@skip_on("wine", reason="Windows reads no zone files")
class SystemZone(Case):
    """TZ unset, as most machines run the program: the zone is the system's,
    /etc/localtime. Each run happens in a private mount namespace in which
    that file is another zone, so the machine's own zone does not change."""

    @pytest.fixture(autouse=True, scope="class")
    def _mount_namespace(self):
        if not can_bind_mount():
            pytest.skip("cannot bind-mount in a private mount namespace "
                        "(unshare -m needs root, and a sandbox that allows "
                        "it)")

    @table
    def test_system_zone_with_and_without_daylight_time():
        # The zone file replaces /etc/localtime (or what it links to) in the
        # namespace alone; then the program runs there with TZ unset, the
        # clock preloaded into it alone (PROGRAM).
        script = 'mount --bind "$1" /etc/localtime && shift && exec "$@"'
        return [
            (["-f", "%H %Z"],
             {"tz": None, "at": at, "command": [
                 "unshare", "-m", "sh", "-c", script, "sh",
                 os.path.join("/usr/share/zoneinfo", zone), PROGRAM]},
             line(expected))
            for zone, at, expected in [
                ("America/New_York", "2025-01-15 12:00:00", "07 EST"),
                ("America/New_York", "2025-07-15 12:00:00", "08 EDT"),
                ("Asia/Tokyo", "2025-01-15 12:00:00", "21 TZ Unknown"),
                ("Asia/Tokyo", "2025-07-15 12:00:00", "21 TZ Unknown")]]
