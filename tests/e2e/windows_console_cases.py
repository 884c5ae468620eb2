"""On Windows: what a console window shows, and what a redirection gets."""

import datetime
import os
import subprocess
import tempfile

import pytest

import runs
import wine
from expected_text import HELP
from harness import BROKEN_PIPE, FAILED_WRITE, Result, usage_error


def make_locale(workdir, name):
    """Builds the locale `name` (such as ja_JP.UTF-8) with localedef in a
    new folder of `workdir`; returns the environment that chooses it."""
    locales = tempfile.mkdtemp(dir=workdir)
    language, charmap = name.split(".")
    runs.run_limited(["localedef", "-i", language, "-f", charmap,
                      os.path.join(locales, name)], check=True,
                     stdin=subprocess.DEVNULL)
    return {"LOCPATH": locales, "LC_ALL": name}


# A program name as typed, with a letter outside ASCII.
TYPED = "C:\\tools\\José\\tolvex.exe"
# A short line, then one longer than the output buffer (4 KiB) and than the
# pieces the console is given at a time.
FORMAT = "Année %Y%n" + "é" * 4500


def this_year():
    return datetime.datetime.now(datetime.timezone.utc).year


@pytest.fixture(scope="module")
def typed_name(tolvex):
    """TYPED: the program put in C:\\tools\\José as well."""
    wine.install(tolvex.program, wine.drive_c("tools", "José"))
    return TYPED


@pytest.fixture(scope="module")
def japanese(tolvex):
    """The environment of a Japanese locale: the ANSI code page 932, where a
    character may take two bytes."""
    return make_locale(tolvex.workdir, "ja_JP.UTF-8")


@pytest.mark.usefixtures("windows")
class TestWindowsConsole:
    """What a console window shows, and what a redirection gets.

    Wine gives a program that starts on a terminal a console (output code
    page 437; ANSI code page 1252, in an English locale) and shows on the
    terminal, in UTF-8, what reaches that console: the byte 0xE9 written as
    it is shows as 437's character for it, Θ, as in a Windows console
    window; only é handed over as UTF-16 shows as é. Wine's console draws
    with cursor sequences (a space may come as "cursor forward"), so the
    tests read the screen, not the bytes.

    Arguments reach the program in the ANSI code page: Wine converts them
    from the UTF-8 of LC_ALL=C.UTF-8. Runs on a terminal read the host's
    clock. Each start of the 32-bit exe is slow: the runs are few."""

    def test_console_shows_the_characters(self, tolvex, typed_name):
        before = this_year()
        status, screen = tolvex.run_on_terminal(
            [tolvex.wine_name, "-f", FORMAT])
        years = range(before, this_year() + 1)
        assert status == 0
        assert screen[0] in ["Année %d" % year for year in years]
        assert screen[1:] == ["é" * 200] * 22 + ["é" * 100]
        # Standard error too, under the name typed.
        message = "Error: Usage: %s %s" % (typed_name, HELP.decode())
        assert (tolvex.run_on_terminal([typed_name, "-x"]) ==
                (1, message.expandtabs(8).split("\n")))

    def test_redirection_gets_the_bytes(self, tolvex, typed_name):
        utf8 = {"LC_ALL": "C.UTF-8"}
        before = this_year()
        result = tolvex.run([], at=None, extra_env=utf8,
                            command=tolvex.wine_command(tolvex.wine_name,
                                                        "-f", FORMAT))
        assert result in [
            Result(0, b"Ann\xe9e %d\r\n" % year + b"\xe9" * 4500 + b"\r\n",
                   b"") for year in range(before, this_year() + 1)]
        assert tolvex.run(
            [], at=None, extra_env=utf8,
            command=tolvex.wine_command(typed_name, "-x")) == \
            tolvex.expected(usage_error(typed_name.encode("cp1252")))

    def test_characters_the_code_page_lacks(self, tolvex):
        # As the README says: Windows hands the argument over with ? for
        # the character that code page 1252 lacks, and tolvex prints it.
        assert (tolvex.run(["-f", "%Y 年"], extra_env={"LC_ALL": "C.UTF-8"})
                == tolvex.expected(Result(0, b"2004 ?\n", b"")))

    def test_double_byte_code_page(self, tolvex, japanese):
        # The console is given each character of code page 932 whole,
        # though the line reaches it in pieces: one byte, then 4,200 of
        # two-byte characters, so that the output buffer's 4,096th byte is
        # the first of one. (The screen's lines are joined: how many
        # columns such a character takes is the terminal's business.)
        text = "x" + "日本" * 1050
        status, screen = tolvex.run_on_terminal(
            [tolvex.wine_name, "-f", text], japanese)
        assert (status, "".join(screen)) == (0, text)
        assert (tolvex.run(["-f", text], extra_env=japanese) ==
                tolvex.expected(Result(0, text.encode("cp932") + b"\n", b"")))

    def test_program_name_cut_between_characters(self, tolvex, japanese):
        # At most 4,095 bytes of the name, never part of a character of the
        # ANSI code page, here 932: the name's 4,095th byte is the first of
        # one (日: 4,094 bytes of the name come before it), which the usage
        # message leaves out, with no lone byte before the space after the
        # name. Typed in cmd.exe, which hands the name on as typed; Wine
        # itself would give the path it resolves.
        name = ("C:\\tools\\ppppppppp\\..\\" + "日本\\..\\" * 520 +
                "tolvex.exe")
        shown = name.encode("cp932")[:4094]
        message = ("Error: Usage: %s %s\n" %
                   (shown.decode("cp932"), HELP.decode())).encode("cp932")
        assert tolvex.run(
            [], at=None, extra_env=japanese,
            command=tolvex.wine_command("cmd", "/c", name, "-x")) == \
            tolvex.expected(Result(1, b"", message))
        # On the console, the characters themselves. (The screen's lines are
        # joined: how many columns a character takes is the terminal's
        # business.)
        status, screen = tolvex.run_on_terminal(["cmd", "/c", name, "-x"],
                                                japanese)
        assert status == 1
        assert "".join(screen).startswith(
            "Error: Usage: %s displays date and time" %
            shown.decode("cp932")), screen[:30]

    # A full disk, and a pipe whose reader has gone. The line is longer than
    # the output buffer: after the first write fails, no other is tried.
    @pytest.mark.parametrize("stdout", [
        pytest.param("/dev/full", id="dev-full"),
        pytest.param(BROKEN_PIPE, id="broken-pipe")])
    def test_failed_writes(self, tolvex, stdout):
        assert (tolvex.run(["-f", FORMAT], stdout=stdout,
                           extra_env={"LC_ALL": "C.UTF-8"}) ==
                tolvex.expected(FAILED_WRITE))
