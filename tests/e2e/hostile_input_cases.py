"""Input made to break the program: formats, option texts, clusters and
program names far longer than any buffer, every byte value, a pipe whose
reader has gone, and zone files that lie about their sizes.

What the reader of zone files takes or refuses, and that it reads nothing
outside what it was given, is unit-tested (tests/unit/zone_data_test.cc);
the cases here are of the whole program, which answers and ends normally."""

import os
import signal

import pytest

from harness import (BROKEN_PIPE, FAILED_WRITE, PROGRAM, Result, line,
                     usage_error, zone_file)

param = pytest.param


class TestHostileInput:

    # Not on Wine: longer than a Windows command line, or bytes its code
    # page conversion would change.
    @pytest.mark.usefixtures("linux")
    @pytest.mark.parametrize("args, expected", [
        # Longer than any buffer a format might be given.
        param([b"-f" + b"ab%Y" * 25000], line(b"ab2004" * 25000),
              id="long-format"),
        # Every byte value; "%&" is a stray % before "&".
        param([b"-f", bytes(range(1, 256))],
              line(bytes(range(1, 256)).replace(b"%&", b"&")),
              id="every-byte"),
    ])
    def test_hostile_formats(self, tolvex, args, expected):
        assert tolvex.run(args) == tolvex.expected(expected)

    @pytest.mark.parametrize("args, expected", [
        # An attached option text over 8 KiB, printed whole.
        param(["-f" + "x" * 9000 + "%%"], line("x" * 9000 + "%"),
              id="attached-9000"),
        # printf conversions are directives or letters here, never
        # conversions of the output.
        param(["-f", "%s%x%%" * 1000], line("sx%" * 1000), id="printf-like"),
    ])
    def test_long_option_text(self, tolvex, args, expected):
        assert tolvex.run(args) == tolvex.expected(expected)

    # Not on Wine: longer than a Windows command line.
    @pytest.mark.usefixtures("linux")
    @pytest.mark.parametrize("args, expected", [
        param(["-" + "u" * 100000] * 2 + ["-" + "u" * 100000 + "f%%"],
              line("%"), id="clusters"),
        param(["-" + "u" * 100000 + "x"], usage_error(), id="wrong-cluster"),
    ])
    def test_long_option_clusters(self, tolvex, args, expected):
        assert tolvex.run(args) == tolvex.expected(expected)

    # At most 4,095 bytes of it, never part of a UTF-8 character: here
    # characters of 3, 2 and 4 bytes, cut at 4,093, 4,094 and 4,094 bytes,
    # and one that ends at the 4,095th byte. Bytes that begin no whole
    # character are characters of their own, unless a lead byte has
    # continuation bytes after it.
    @pytest.mark.usefixtures("native")
    @pytest.mark.parametrize("name, shown", [
        param("p" * 5000, "p" * 4095, id="ascii"),
        param("%n" * 2500, "%n" * 2047 + "%", id="percents"),
        param("x" + "日" * 1400, "x" + "日" * 1364, id="three-bytes"),
        param("é" * 2100, "é" * 2047, id="two-bytes"),
        param("pp" + "😀" * 1100, "pp" + "😀" * 1023, id="four-bytes-cut"),
        param("ppp" + "😀" * 1100, "ppp" + "😀" * 1023, id="four-bytes-end"),
        param(b"\x80" * 5000, b"\x80" * 4095, id="continuation-bytes"),
        param(b"p" * 4094 + b"\xe6\x97p", b"p" * 4094, id="cut-lead"),
        param(b"p" * 4094 + b"\xe6p", b"p" * 4094 + b"\xe6", id="lone-lead"),
        param(b"p" * 4094 + b"\xffp", b"p" * 4094 + b"\xff", id="byte-ff"),
    ])
    def test_long_program_name(self, tolvex, name, shown):
        assert (tolvex.run(["-x"], argv0=name) ==
                tolvex.expected(usage_error(shown)))

    # As the manual says: SIGPIPE at its default ends the program (a shell
    # shows 141), with nothing on standard error; ignored, the write fails.
    # Not on Wine, where SIGPIPE is not Windows' (test_failed_writes), nor
    # under valgrind, which ends with its own status.
    @pytest.mark.usefixtures("native")
    @pytest.mark.parametrize("command, expected", [
        param(None, Result(-signal.SIGPIPE, None, b""), id="default"),
        param(["sh", "-c", "trap '' PIPE && exec \"$@\"", "sh", PROGRAM],
              FAILED_WRITE, id="ignored"),
    ])
    def test_pipe_whose_reader_has_gone(self, tolvex, command, expected):
        assert (tolvex.run([], stdout=BROKEN_PIPE, command=command) ==
                tolvex.expected(expected))


def zone(name):
    """The system's zone file `name`."""
    with open(os.path.join("/usr/share/zoneinfo", name), "rb") as f:
        return f.read()


def version_1_part(tzif):
    """The first header and data block of a zone file alone, marked
    version 1: the C library reads such a file to its last type and ignores
    what follows."""
    counts = [int.from_bytes(tzif[at:at + 4], "big") for at in range(20, 44, 4)]
    isut, isstd, leap, times, types, chars = counts
    size = 44 + times * 5 + types * 6 + chars + leap * 8 + isstd + isut
    return tzif[:4] + b"\0" + tzif[5:size]


# 0x33333334 transitions take 5 * 0x33333334 = 2^32 + 4 bytes: a size that
# wraps around 32 bits to 4.
WRAP = (0x33333334).to_bytes(4, "big")


def tokyo_cut(cut):
    """Tokyo's zone file and its version 1 part, made into another by
    `cut(tokyo, first)`, when the row runs."""
    return lambda: cut(zone("Asia/Tokyo"), version_1_part(zone("Asia/Tokyo")))


def closing_rule(rule):
    """Tokyo's zone file with the closing rule `rule` for its own."""
    tokyo = zone("Asia/Tokyo")
    assert tokyo.endswith(b"\nJST-9\n"), "Tokyo's zone file ends otherwise"
    return tokyo[:-6] + rule


def large(name):
    """The version 1 part of the zone `name`, padded to 70,000 bytes."""
    return lambda: version_1_part(zone(name)).ljust(70000, b"\0")


# Not on Wine: Windows reads no zone files.
@pytest.mark.usefixtures("linux")
class TestHostileZoneFiles:
    """Zone files named in TZ, which anyone may set: whatever they hold, the
    program answers and ends normally. Files made from a zone without
    daylight time give "TZ Unknown" however the C library reads them."""

    @pytest.mark.parametrize("data", [
        param(tokyo_cut(lambda tokyo, first: first[:32] + WRAP + first[36:]),
              id="wrapping-version-1"),
        param(tokyo_cut(lambda tokyo, first: tokyo[:len(first) + 32] + WRAP
                        + tokyo[len(first) + 36:]),
              id="wrapping-second-header"),
        param(tokyo_cut(lambda tokyo, first: tokyo[:len(first)] + b"TZif"
                        + bytes(40)), id="second-header-lies"),
        param(tokyo_cut(lambda tokyo, first: tokyo[:len(first) + 60]),
              id="cut-in-the-data"),
        param(tokyo_cut(lambda tokyo, first: tokyo[:-1]),
              id="rule-without-newline"),
        param(lambda: b"", id="empty"),
    ])
    def test_files_that_lie_about_their_sizes(self, tolvex, data):
        assert (tolvex.run(["-f", "%Y %Z"], tz=zone_file("lying", data)) ==
                tolvex.expected(line("2004 TZ Unknown")))

    # 64 KiB and more: the program's own reading of the zone gives up, and
    # the C library's, which reads it whole, still decides.
    @pytest.mark.parametrize("name, at, expected", [
        param("America/New_York", "2004-01-05 09:07:03", "EST",
              id="New_York-winter"),
        param("America/New_York", "2004-07-05 09:07:03", "EDT",
              id="New_York-summer"),
        param("Asia/Tokyo", "2004-01-05 09:07:03", "TZ Unknown", id="Tokyo"),
    ])
    def test_file_larger_than_the_readers_buffer(self, tolvex, name, at,
                                                 expected):
        tz = zone_file("large-" + name.replace("/", "-"), large(name))
        assert (tolvex.run(["-f", "%Z"], tz=tz, at=at) ==
                tolvex.expected(line(expected)))

    # Tokyo's file with the closing rule EST5:, which the C library reads as
    # standard time at UTC-5 and, from the colon on, a daylight part with an
    # empty name and offset 0, from 05:00 UTC on 1 January to the end of the
    # year. On 1 January at 02:00 UTC it is still standard time, in a local
    # year (2024) with daylight time.
    @pytest.mark.parametrize("rule", [
        param(b"EST5:\n", id="colon"),
        param(b"EST5:00:00:00\n", id="colons"),
    ])
    def test_closing_rule_read_as_the_c_library_reads_it(self, tolvex, rule):
        tz = zone_file("closing-rule", lambda: closing_rule(rule))
        assert (tolvex.run(["-f", "%Y %H %Z"], tz=tz,
                           at="2025-01-01 02:00:00") ==
                tolvex.expected(line("2024 21 EST")))
