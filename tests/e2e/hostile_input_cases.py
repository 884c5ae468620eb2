"""Input made to break the program: formats, option texts, clusters and
program names far longer than any buffer, every byte value, and zone
files that lie about their sizes."""

import os
import signal

from harness import (PROGRAM, Case, broken_pipe, line, native, skip_on,
                     table, usage_error, zone_file)


class HostileInput(Case):

    @skip_on("wine", reason="longer than a Windows command line, or bytes "
             "its code page conversion would change")
    @table
    def test_hostile_formats():
        every_byte = bytes(range(1, 256))
        return [
            # Longer than any buffer a format might be given.
            ([b"-f" + b"ab%Y" * 25000], line(b"ab2004" * 25000)),
            # Every byte value; "%&" is a stray % before "&".
            ([b"-f", every_byte], line(every_byte.replace(b"%&", b"&"))),
        ]

    @table
    def test_long_option_text():
        return [
            # An attached option text over 8 KiB, printed whole.
            (["-f" + "x" * 9000 + "%%"], line("x" * 9000 + "%")),
            # printf conversions are directives or letters here, never
            # conversions of the output.
            (["-f", "%s%x%%" * 1000], line("sx%" * 1000)),
        ]

    @skip_on("wine", reason="longer than a Windows command line")
    @table
    def test_long_option_clusters():
        cluster = "-" + "u" * 100000
        return [
            ([cluster, cluster, cluster + "f%%"], line("%")),
            ([cluster + "x"], usage_error()),
        ]

    @native
    @table
    def test_long_program_name():
        # At most 4,095 bytes of it, never part of a UTF-8 character: here
        # characters of 3, 2 and 4 bytes, cut at 4,093, 4,094 and 4,094
        # bytes, and one that ends at the 4,095th byte. Bytes that begin no
        # whole character are characters of their own, unless a lead byte
        # has continuation bytes after it.
        return [
            (["-x"], {"argv0": name}, usage_error(shown)) for name, shown in [
                ("p" * 5000, "p" * 4095),
                ("%n" * 2500, "%n" * 2047 + "%"),
                ("x" + "日" * 1400, "x" + "日" * 1364),
                ("é" * 2100, "é" * 2047),
                ("pp" + "😀" * 1100, "pp" + "😀" * 1023),
                ("ppp" + "😀" * 1100, "ppp" + "😀" * 1023),
                (b"\x80" * 5000, b"\x80" * 4095),
                (b"p" * 4094 + b"\xe6\x97p", b"p" * 4094),
                (b"p" * 4094 + b"\xe6p", b"p" * 4094 + b"\xe6"),
                (b"p" * 4094 + b"\xffp", b"p" * 4094 + b"\xff"),
            ]]

    @skip_on("wine", "memcheck", reason="SIGPIPE is Linux's; valgrind "
             "ends with its own status")
    @table
    def test_pipe_whose_reader_has_gone():
        # As the manual says: SIGPIPE at its default ends the program (a
        # shell shows 141), with nothing on standard error; ignored, the
        # write fails. (Windows: test_failed_writes.)
        ignored = ["sh", "-c", "trap '' PIPE && exec \"$@\"", "sh", PROGRAM]
        return [
            ([], {"stdout": broken_pipe()}, (-signal.SIGPIPE, b"", b"")),
            ([], {"stdout": broken_pipe(), "command": ignored},
             (1, b"", b"Error: write failed\n")),
        ]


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


@skip_on("wine", reason="Windows reads no zone files")
class HostileZoneFiles(Case):
    """Zone files named in TZ, which anyone may set: whatever they hold, the
    program answers and ends normally. Files made from a zone without
    daylight time give "TZ Unknown" however the C library reads them."""

    @table
    def test_files_that_lie_about_their_sizes():
        # 0x33333334 transitions take 5 * 0x33333334 = 2^32 + 4 bytes: a
        # size that wraps around 32 bits to 4.
        wrap = (0x33333334).to_bytes(4, "big")
        crafted = (b"TZif2" + bytes(15) + bytes(12) + wrap +
                   (1).to_bytes(4, "big") + bytes(4)).ljust(109, b"A")
        files = {
            "crafted": lambda tokyo, first: crafted,
            "wrapping-version-1": lambda tokyo, first:
                first[:32] + wrap + first[36:],
            "wrapping-second-header": lambda tokyo, first:
                tokyo[:len(first) + 32] + wrap + tokyo[len(first) + 36:],
            "second-header-lies": lambda tokyo, first:
                tokyo[:len(first)] + b"TZif" + bytes(40),
            "cut-in-the-data": lambda tokyo, first: tokyo[:len(first) + 60],
            "rule-without-newline": lambda tokyo, first: tokyo[:-1],
            "empty": lambda tokyo, first: b"",
        }
        return [
            (["-f", "%Y %Z"],
             {"tz": zone_file(name, lambda cut=cut: cut(
                 zone("Asia/Tokyo"), version_1_part(zone("Asia/Tokyo"))))},
             line("2004 TZ Unknown"))
            for name, cut in sorted(files.items())]

    @table
    def test_file_larger_than_the_readers_buffer():
        # 64 KiB and more: the program's own reading of the zone gives up,
        # and the C library's, which reads it whole, still decides.
        def large(name):
            return zone_file("large-" + name.replace("/", "-"), lambda:
                             version_1_part(zone(name)).ljust(70000, b"\0"))
        return [
            (["-f", "%Z"], {"tz": large("America/New_York"), "at": at},
             line(name))
            for at, name in [("2004-01-05 09:07:03", "EST"),
                             ("2004-07-05 09:07:03", "EDT")]] + [
            (["-f", "%Z"], {"tz": large("Asia/Tokyo")}, line("TZ Unknown"))]

    @table
    def test_closing_rule_read_as_the_c_library_reads_it():
        # Tokyo's file with the closing rule EST5:, which the C library
        # reads as standard time at UTC-5 and, from the colon on, a daylight
        # part with an empty name and offset 0, from 05:00 UTC on 1 January
        # to the end of the year. On 1 January at 02:00 UTC it is still
        # standard time, in a local year (2024) with daylight time.
        def closing_rule(rule):
            tokyo = zone("Asia/Tokyo")
            if not tokyo.endswith(b"\nJST-9\n"):
                raise AssertionError("Tokyo's zone file does not end in "
                                     "its rule JST-9")
            return tokyo[:-6] + rule
        return [
            (["-f", "%Y %H %Z"],
             {"tz": zone_file("closing-rule-" + name,
                              lambda rule=rule: closing_rule(rule)),
              "at": "2025-01-01 02:00:00"}, line("2024 21 EST"))
            for name, rule in [("colon", b"EST5:\n"),
                               ("colons", b"EST5:00:00:00\n")]]

    @skip_on("memcheck", reason="needs the bare program")
    def test_fifo_fed_and_left_open(self):
        # The C library reads the zone from the FIFO and goes on; tolvex
        # must not open it again and wait for more from the writer, which
        # keeps it open (a program blocked so fails as a Runaway).
        with open("/usr/share/zoneinfo/Asia/Tokyo", "rb") as f:
            tokyo = f.read()
        fifo = os.path.join(self.tolvex.workdir, "fifo")
        os.mkfifo(fifo)
        writer = os.open(fifo, os.O_RDWR)
        try:
            os.write(writer, tokyo)
            self.expect(self.tolvex.run(["-f", "%Z"], tz=":" + fifo),
                        line("TZ Unknown"))
        finally:
            os.close(writer)
