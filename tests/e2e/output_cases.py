"""How the line leaves the program, piece by piece."""

import pytest

from harness import Result, line, usage_error

param = pytest.param
X = "x" * 5000


class TestOutput:
    """How the line leaves the program, piece by piece."""

    # Standard output gathers 4 KiB at a time; a longer literal goes out at
    # once, after what was gathered before it.
    @pytest.mark.parametrize("format_string, text", [
        param("%Y" + X + "%m", "2004" + X + "01", id="long-between"),
        param(X + "%Y", X + "2004", id="long-first"),
        param("%Y" + "x" * 4096 + "%m", "2004" + "x" * 4096 + "01",
              id="4096-between"),
        param("%Y" + "x" * 4092 + "%m", "2004" + "x" * 4092 + "01",
              id="4092-between"),
    ])
    def test_literals_beside_directives_keep_their_order(
            self, tolvex, format_string, text):
        assert (tolvex.run(["-f", format_string]) ==
                tolvex.expected(line(text)))

    # Every write is first interrupted by a signal, and the retry writes at
    # most 100 bytes.
    @pytest.mark.usefixtures("native")
    @pytest.mark.parametrize("args, expected", [
        param(["-f", "%Y" + X], line("2004" + X), id="line"),
        param(["-x"], usage_error(), id="usage"),
    ])
    def test_interrupted_writes(self, tolvex, args, expected):
        assert (tolvex.run(args, preload="interrupted_write") ==
                tolvex.expected(expected))

    # Every write of standard output over 4 KiB fails, and the shorter ones
    # around it would go through: nothing is written after the failed one,
    # so the output has no gap, and the error says so.
    @pytest.mark.usefixtures("native")
    @pytest.mark.parametrize("format_string, expected", [
        param(X + "%Y", Result(1, b"", b"Error: write failed\n"),
              id="long-first"),
        param("%Y" + X + "%m", Result(1, b"2004", b"Error: write failed\n"),
              id="long-between"),
        param("%Y" + "x" * 4000 + "%m", line("2004" + "x" * 4000 + "01"),
              id="short"),
    ])
    def test_failed_long_literal_between_good_writes(
            self, tolvex, format_string, expected):
        assert (tolvex.run(["-f", format_string], preload="interrupted_write",
                           extra_env={"INTERRUPTED_WRITE_FAIL_OVER": "4096"})
                == tolvex.expected(expected))
