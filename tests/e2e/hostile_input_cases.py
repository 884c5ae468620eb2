"""Input made to break the program: formats, option texts, clusters and
program names far longer than any buffer, every byte value, and zone
files that lie about their sizes."""

import unittest

from harness import (Case, WINE, line, native, usage_error)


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
