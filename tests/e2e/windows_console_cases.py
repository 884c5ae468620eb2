"""On Windows: what a console window shows, and what a redirection gets."""

import datetime
import errno
import fcntl
import os
import pty
import struct
import subprocess
import tempfile
import termios
import unittest

import runs
import wine
from expected_text import HELP
from harness import (TOLVEX, WINE, WINE_LOADER, WINE_NAME, WINE_PRELOAD,
                     WORKDIR, run, text_mode, usage_error)
from terminal import terminal_screen


@unittest.skipUnless(WINE, "needs Wine's console")
class WindowsConsole(unittest.TestCase):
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

    COLUMNS, ROWS = 200, 60
    # A program name as typed, with a letter outside ASCII.
    TYPED = "C:\\tools\\José\\tolvex.exe"
    # A short line, then one longer than the output buffer (4 KiB) and than
    # the pieces the console is given at a time.
    FORMAT = "Année %Y%n" + "é" * 4500

    @classmethod
    def setUpClass(cls):
        wine.install(TOLVEX, os.path.join(os.environ["WINEPREFIX"],
                                          "drive_c", "tools", "José"))
        # The first start on a terminal after a new Wine server may show
        # nothing at all.
        cls.run_on_terminal([WINE_NAME, "-f", "x"])

    @classmethod
    def run_on_terminal(cls, args, extra_env=None):
        """Runs Wine with `args`, its standard streams on a new
        pseudo-terminal; returns (status, the lines on the screen)."""
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": "UTC",
               "LC_ALL": "C.UTF-8"}
        env.update(wine.run_environment())
        if WINE_PRELOAD:
            env["LD_PRELOAD"] = WINE_PRELOAD
        env.update(extra_env or {})
        screen, terminal = pty.openpty()
        try:
            fcntl.ioctl(terminal, termios.TIOCSWINSZ,
                        struct.pack("HHHH", cls.ROWS, cls.COLUMNS, 0, 0))
            process = subprocess.Popen(
                [WINE_LOADER] + args, env=env, cwd=WORKDIR, stdin=terminal,
                stdout=terminal, stderr=terminal, start_new_session=True,
                preexec_fn=runs.limit_resources)
        finally:
            os.close(terminal)
        shown = bytearray()
        try:
            # Until the last holder of the terminal (the program, Wine's
            # console) has closed it.
            while True:
                try:
                    data = os.read(screen, 65536)
                except OSError as error:
                    if error.errno != errno.EIO:
                        raise
                    break
                if not data:
                    break
                shown += data
        finally:
            os.close(screen)
        return (process.wait(),
                terminal_screen(shown.decode("utf-8"), cls.COLUMNS))

    @staticmethod
    def this_year():
        return datetime.datetime.now(datetime.timezone.utc).year

    def test_console_shows_the_characters(self):
        before = self.this_year()
        status, screen = self.run_on_terminal([WINE_NAME, "-f", self.FORMAT])
        years = range(before, self.this_year() + 1)
        self.assertEqual(status, 0)
        self.assertIn(screen[0], ["Année %d" % year for year in years])
        self.assertEqual(screen[1:], ["é" * 200] * 22 + ["é" * 100])
        # Standard error too, under the name typed.
        message = "Error: Usage: %s %s" % (self.TYPED, HELP.decode())
        self.assertEqual(self.run_on_terminal([self.TYPED, "-x"]),
                         (1, message.expandtabs(8).split("\n")))

    def test_redirection_gets_the_bytes(self):
        utf8 = {"LC_ALL": "C.UTF-8"}
        before = self.this_year()
        status, out, err = run([], freeze=False, extra_env=utf8, command=[
            WINE_LOADER, WINE_NAME, "-f", self.FORMAT])
        self.assertIn((status, out, err), [
            (0, b"Ann\xe9e %d\r\n" % year + b"\xe9" * 4500 + b"\r\n", b"")
            for year in range(before, self.this_year() + 1)])
        status, out, err = usage_error(self.TYPED.encode("cp1252"))
        self.assertEqual(run([], freeze=False, extra_env=utf8,
                             command=[WINE_LOADER, self.TYPED, "-x"]),
                         (status, out, text_mode(err)))

    def test_characters_the_code_page_lacks(self):
        # As the README says: Windows hands the argument over with ? for
        # the character that code page 1252 lacks, and tolvex prints it.
        self.assertEqual(run(["-f", "%Y 年"], extra_env={"LC_ALL": "C.UTF-8"}),
                         (0, b"2004 ?\r\n", b""))

    def test_double_byte_code_page(self):
        # In a Japanese locale the ANSI code page is 932, where a character
        # may take two bytes. The console is given each of them whole,
        # though the line reaches it in pieces: one byte, then 4,200 of
        # two-byte characters, so that the output buffer's 4,096th byte is
        # the first of one. (The screen's lines are joined: how many
        # columns such a character takes is the terminal's business.)
        locales = tempfile.mkdtemp(dir=WORKDIR)
        subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8",
                        os.path.join(locales, "ja_JP.UTF-8")], check=True)
        japanese = {"LOCPATH": locales, "LC_ALL": "ja_JP.UTF-8"}
        text = "x" + "日本" * 1050
        status, screen = self.run_on_terminal([WINE_NAME, "-f", text],
                                              japanese)
        self.assertEqual((status, "".join(screen)), (0, text))
        self.assertEqual(run(["-f", text], extra_env=japanese),
                         (0, text.encode("cp932") + b"\r\n", b""))

    def test_program_name_cut_between_characters(self):
        # At most 4,095 bytes of the name, never part of a character of the
        # ANSI code page, here 932: the name's 4,095th byte is the first of
        # one (日), which the usage message leaves out, with no lone byte
        # before the space after the name. Typed in cmd.exe, which hands the
        # name on as typed; Wine itself would give the path it resolves.
        locales = tempfile.mkdtemp(dir=WORKDIR)
        subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8",
                        os.path.join(locales, "ja_JP.UTF-8")], check=True)
        japanese = {"LOCPATH": locales, "LC_ALL": "ja_JP.UTF-8"}
        name = ("C:\\tools\\ppppppppp\\..\\" + "日本\\..\\" * 520 +
                "tolvex.exe")
        shown = name.encode("cp932")[:4094]
        self.assertEqual(name.encode("cp932")[4094:4096], "日".encode("cp932"))
        message = ("Error: Usage: %s %s\n" %
                   (shown.decode("cp932"), HELP.decode())).encode("cp932")
        self.assertEqual(
            run([], command=[WINE_LOADER, "cmd", "/c", name, "-x"],
                extra_env=japanese, freeze=False),
            (1, b"", text_mode(message)))
        # On the console, the characters themselves. (The screen's lines are
        # joined: how many columns a character takes is the terminal's
        # business.)
        status, screen = self.run_on_terminal(["cmd", "/c", name, "-x"],
                                              japanese)
        self.assertEqual(status, 1)
        self.assertTrue(
            "".join(screen).startswith(
                "Error: Usage: %s displays date and time" %
                shown.decode("cp932")), screen[:30])

    def test_failed_writes(self):
        # A full disk, and a pipe whose reader has gone. The line is longer
        # than the output buffer: after the first write fails, no other is
        # tried.
        reader, writer = os.pipe()
        os.close(reader)
        with open("/dev/full", "wb") as full, os.fdopen(writer, "wb") as pipe:
            for target in [full, pipe]:
                with self.subTest(target=target.name):
                    self.assertEqual(
                        run(["-f", self.FORMAT], stdout=target,
                            extra_env={"LC_ALL": "C.UTF-8"}),
                        (1, b"", b"Error: write failed\r\n"))
