"""How the line leaves the program, piece by piece."""

from harness import Case, library, line, native, table, usage_error


class Output(Case):
    """How the line leaves the program, piece by piece."""

    @table
    def test_literals_beside_directives_keep_their_order():
        # Standard output gathers 4 KiB at a time; a longer literal goes out
        # at once, after what was gathered before it.
        x = "x" * 5000
        return [
            (["-f", "%Y" + x + "%m"], line("2004" + x + "01")),
            (["-f", x + "%Y"], line(x + "2004")),
            (["-f", "%Y" + "x" * 4096 + "%m"], line("2004" + "x" * 4096 + "01")),
            (["-f", "%Y" + "x" * 4092 + "%m"], line("2004" + "x" * 4092 + "01")),
        ]

    @native
    @table
    def test_interrupted_writes():
        interrupted = {"preload": library("interrupted_write")}
        # Every write is first interrupted by a signal, and the retry writes
        # at most 100 bytes.
        x = "x" * 5000
        return [
            (["-f", "%Y" + x], interrupted, line("2004" + x)),
            (["-x"], interrupted, usage_error()),
        ]

    @native
    @table
    def test_failed_long_literal_between_good_writes():
        # Every write of standard output over 4 KiB fails, and the shorter
        # ones around it would go through: nothing is written after the
        # failed one, so the output has no gap, and the error says so.
        x = "x" * 5000
        fail = {"preload": library("interrupted_write"),
                "extra_env": {"INTERRUPTED_WRITE_FAIL_OVER": "4096"}}
        return [
            (["-f", x + "%Y"], fail, (1, b"", b"Error: write failed\n")),
            (["-f", "%Y" + x + "%m"], fail,
             (1, b"2004", b"Error: write failed\n")),
            (["-f", "%Y" + "x" * 4000 + "%m"], fail,
             line("2004" + "x" * 4000 + "01")),
        ]
