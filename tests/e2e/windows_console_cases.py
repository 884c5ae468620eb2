"""On Windows: what a console window shows, and what a redirection gets."""

import datetime
import os
import subprocess
import tempfile

import pytest

import runs
import wine
from expected_text import HELP
from harness import Case, broken_pipe, only_on, opened, table, usage_error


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


@only_on("wine", reason="needs Wine's console")
class WindowsConsole(Case):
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

    TYPED = TYPED
    FORMAT = FORMAT

    @pytest.fixture(autouse=True, scope="class")
    def _typed_name(self, tolvex):
        wine.install(tolvex.program, wine.drive_c("tools", "José"))

    @staticmethod
    def this_year():
        return datetime.datetime.now(datetime.timezone.utc).year

    def test_console_shows_the_characters(self):
        before = self.this_year()
        status, screen = self.tolvex.run_on_terminal(
            [self.tolvex.wine_name, "-f", self.FORMAT])
        years = range(before, self.this_year() + 1)
        assert status == 0
        assert screen[0] in ["Année %d" % year for year in years]
        assert screen[1:] == ["é" * 200] * 22 + ["é" * 100]
        # Standard error too, under the name typed.
        message = "Error: Usage: %s %s" % (self.TYPED, HELP.decode())
        assert (self.tolvex.run_on_terminal([self.TYPED, "-x"]) ==
                (1, message.expandtabs(8).split("\n")))

    def test_redirection_gets_the_bytes(self):
        utf8 = {"LC_ALL": "C.UTF-8"}
        before = self.this_year()
        status, out, err = self.tolvex.run(
            [], at=None, extra_env=utf8,
            command=self.tolvex.wine_command(self.tolvex.wine_name, "-f",
                                             self.FORMAT))
        assert (status, out, err) in [
            (0, b"Ann\xe9e %d\r\n" % year + b"\xe9" * 4500 + b"\r\n", b"")
            for year in range(before, self.this_year() + 1)]
        self.expect(self.tolvex.run(
            [], at=None, extra_env=utf8,
            command=self.tolvex.wine_command(self.TYPED, "-x")),
            usage_error(self.TYPED.encode("cp1252")))

    def test_characters_the_code_page_lacks(self):
        # As the README says: Windows hands the argument over with ? for
        # the character that code page 1252 lacks, and tolvex prints it.
        self.expect(self.tolvex.run(["-f", "%Y 年"],
                                    extra_env={"LC_ALL": "C.UTF-8"}),
                    (0, b"2004 ?\n", b""))

    def test_double_byte_code_page(self):
        # In a Japanese locale the ANSI code page is 932, where a character
        # may take two bytes. The console is given each of them whole,
        # though the line reaches it in pieces: one byte, then 4,200 of
        # two-byte characters, so that the output buffer's 4,096th byte is
        # the first of one. (The screen's lines are joined: how many
        # columns such a character takes is the terminal's business.)
        japanese = make_locale(self.tolvex.workdir, "ja_JP.UTF-8")
        text = "x" + "日本" * 1050
        status, screen = self.tolvex.run_on_terminal(
            [self.tolvex.wine_name, "-f", text], japanese)
        assert (status, "".join(screen)) == (0, text)
        self.expect(self.tolvex.run(["-f", text], extra_env=japanese),
                    (0, text.encode("cp932") + b"\n", b""))

    def test_program_name_cut_between_characters(self):
        # At most 4,095 bytes of the name, never part of a character of the
        # ANSI code page, here 932: the name's 4,095th byte is the first of
        # one (日), which the usage message leaves out, with no lone byte
        # before the space after the name. Typed in cmd.exe, which hands the
        # name on as typed; Wine itself would give the path it resolves.
        japanese = make_locale(self.tolvex.workdir, "ja_JP.UTF-8")
        name = ("C:\\tools\\ppppppppp\\..\\" + "日本\\..\\" * 520 +
                "tolvex.exe")
        shown = name.encode("cp932")[:4094]
        assert name.encode("cp932")[4094:4096] == "日".encode("cp932")
        message = ("Error: Usage: %s %s\n" %
                   (shown.decode("cp932"), HELP.decode())).encode("cp932")
        self.expect(
            self.tolvex.run([], at=None, extra_env=japanese,
                            command=self.tolvex.wine_command("cmd", "/c",
                                                             name, "-x")),
            (1, b"", message))
        # On the console, the characters themselves. (The screen's lines are
        # joined: how many columns a character takes is the terminal's
        # business.)
        status, screen = self.tolvex.run_on_terminal(
            ["cmd", "/c", name, "-x"], japanese)
        assert status == 1
        assert "".join(screen).startswith(
            "Error: Usage: %s displays date and time" %
            shown.decode("cp932")), screen[:30]

    @table
    def test_failed_writes():
        # A full disk, and a pipe whose reader has gone. The line is longer
        # than the output buffer: after the first write fails, no other is
        # tried.
        return [
            (["-f", FORMAT], {"stdout": stdout,
                              "extra_env": {"LC_ALL": "C.UTF-8"}},
             (1, b"", b"Error: write failed\n"))
            for stdout in [opened("/dev/full"), broken_pipe()]]
