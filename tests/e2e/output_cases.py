"""How the line leaves the program, piece by piece."""


from harness import (Case, INTERRUPTED_WRITE, line, native, run, usage_error)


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
