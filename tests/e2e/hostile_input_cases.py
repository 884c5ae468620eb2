"""Input made to break the program: formats, option texts, clusters and
program names far longer than any buffer, every byte value, and zone
files that lie about their sizes."""

import os
import signal

from harness import Case, line, native, skip_on, usage_error


class HostileInput(Case):

    @skip_on("wine", reason="longer than a Windows command line, or bytes "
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

    @skip_on("wine", reason="longer than a Windows command line")
    def test_long_option_clusters(self):
        cluster = "-" + "u" * 100000
        self.check([
            ([cluster, cluster, cluster + "f%%"], line("%")),
            ([cluster + "x"], usage_error()),
        ])

    @native
    def test_long_program_name(self):
        # At most 4,095 bytes of it, never part of a UTF-8 character: here
        # characters of 3, 2 and 4 bytes, cut at 4,093, 4,094 and 4,094
        # bytes, and one that ends at the 4,095th byte. Bytes that begin no
        # whole character are characters of their own, unless a lead byte
        # has continuation bytes after it.
        self.check([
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
            ]])

    @skip_on("wine", "memcheck",
             reason="SIGPIPE is Linux's; needs the bare program")
    def test_pipe_whose_reader_has_gone(self):
        # As the manual says: SIGPIPE at its default ends the program (a
        # shell shows 141), with nothing on standard error; ignored, the
        # write fails. (Windows: test_failed_writes.)
        reader, writer = os.pipe()
        os.close(reader)
        with os.fdopen(writer, "wb") as pipe:
            self.expect(self.tolvex.run([], stdout=pipe),
                        (-signal.SIGPIPE, b"", b""))
            # On the host's clock: the shell would be given the clock's
            # library too, of another architecture in a cross build.
            ignored = ["sh", "-c", "trap '' PIPE && exec \"$@\"", "sh"]
            self.expect(
                self.tolvex.run([], stdout=pipe, at=None,
                                command=ignored +
                                self.tolvex.command_by_path()),
                (1, b"", b"Error: write failed\n"))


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

    def zone_file(self, name, data):
        path = os.path.join(self.tolvex.workdir, name)
        with open(path, "wb") as f:
            f.write(data)
        return ":" + path

    def test_files_that_lie_about_their_sizes(self):
        with open("/usr/share/zoneinfo/Asia/Tokyo", "rb") as f:
            tokyo = f.read()
        first = version_1_part(tokyo)
        # 0x33333334 transitions take 5 * 0x33333334 = 2^32 + 4 bytes: a
        # size that wraps around 32 bits to 4.
        wrap = (0x33333334).to_bytes(4, "big")
        crafted = (b"TZif2" + bytes(15) + bytes(12) + wrap +
                   (1).to_bytes(4, "big") + bytes(4)).ljust(109, b"A")
        files = {
            "crafted": crafted,
            "wrapping-version-1": first[:32] + wrap + first[36:],
            "wrapping-second-header": (tokyo[:len(first) + 32] + wrap +
                                       tokyo[len(first) + 36:]),
            "second-header-lies": tokyo[:len(first)] + b"TZif" + bytes(40),
            "cut-in-the-data": tokyo[:len(first) + 60],
            "rule-without-newline": tokyo[:-1],
            "empty": b"",
        }
        for name, data in sorted(files.items()):
            with self.subTest(file=name):
                self.expect(
                    self.tolvex.run(["-f", "%Y %Z"],
                                    tz=self.zone_file(name, data)),
                    line("2004 TZ Unknown"))

    def test_file_larger_than_the_readers_buffer(self):
        # 64 KiB and more: the program's own reading of the zone gives up,
        # and the C library's, which reads it whole, still decides.
        with open("/usr/share/zoneinfo/America/New_York", "rb") as f:
            new_york = version_1_part(f.read()).ljust(70000, b"\0")
        with open("/usr/share/zoneinfo/Asia/Tokyo", "rb") as f:
            tokyo = version_1_part(f.read()).ljust(70000, b"\0")
        self.check([
            (["-f", "%Z"], {"tz": self.zone_file("large-new-york", new_york),
                            "at": at}, line(name))
            for at, name in [("2004-01-05 09:07:03", "EST"),
                             ("2004-07-05 09:07:03", "EDT")]] + [
            (["-f", "%Z"], {"tz": self.zone_file("large-tokyo", tokyo)},
             line("TZ Unknown"))])

    def test_closing_rule_read_as_the_c_library_reads_it(self):
        # Tokyo's file with the closing rule EST5:, which the C library
        # reads as standard time at UTC-5 and, from the colon on, a daylight
        # part with an empty name and offset 0, from 05:00 UTC on 1 January
        # to the end of the year. On 1 January at 02:00 UTC it is still
        # standard time, in a local year (2024) with daylight time.
        with open("/usr/share/zoneinfo/Asia/Tokyo", "rb") as f:
            tokyo = f.read()
        self.assertTrue(tokyo.endswith(b"\nJST-9\n"))
        self.check([
            (["-f", "%Y %H %Z"],
             {"tz": self.zone_file("closing-rule-" + name, tokyo[:-6] + rule),
              "at": "2025-01-01 02:00:00"}, line("2024 21 EST"))
            for name, rule in [("colon", b"EST5:\n"),
                               ("colons", b"EST5:00:00:00\n")]])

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
