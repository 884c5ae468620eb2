"""On Windows: the README's batch file in cmd.exe, the 32-bit exe on
32-bit Wine on the host's clock, and where the kernel puts the Wine
loader's heap."""

import datetime
import os
import select
import signal
import subprocess
import unittest
import zoneinfo

import runs
import wine
from expected_text import expected_line
from harness import (Case, WINE, WINE32, WINE_LOADER, WORKDIR, run,
                     run_on_host_clock, text_mode, usage_error)


class WindowsShell(Case):
    """The README's batch file, run by Wine's cmd.exe: the documented lines
    print what the README says they print."""

    @unittest.skipUnless(WINE, "needs cmd.exe")
    def test_readme_batch_file(self):
        readme = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                              os.pardir, os.pardir, "README.md")
        with open(readme, encoding="utf-8") as f:
            text = f.read()
        # The ```bat block and the ```text block after it.
        batch = text.split("```bat\n", 1)[1].split("```", 1)[0]
        printed = text.split("```bat\n", 1)[1].split("```text\n", 1)[1]
        printed = printed.split("```", 1)[0]
        path = os.path.join(os.environ["WINEPREFIX"], "drive_c", "tools",
                            "stamp.bat")
        with open(path, "wb") as f:
            f.write(batch.replace("\n", "\r\n").encode())
        # As the README says, tolvex.exe is in a folder on the PATH.
        self.assertEqual(
            run([], at="2004-01-05 09:07:03", tz="UTC",
                command=[WINE_LOADER, "cmd", "/c", "C:\\tools\\stamp.bat"],
                extra_env={"WINEPATH": "C:\\tools"}),
            (0, text_mode(printed.encode()), b""))


@unittest.skipUnless(WINE32, "runs the 32-bit tolvex.exe on 32-bit Wine")
class Win32Exe(unittest.TestCase):
    """The 32-bit exe, on 32-bit Wine, on the host's clock: what its
    start-up, its calls into the system and its text output do. Where the
    kernel runs no 32-bit code, each start costs seconds of qemu, so each
    run checks much. (Every other case runs on this exe too, under the
    frozen clock.) A line is right for any second from the one before the
    run to the one after it, as in HostClock."""

    # Every directive among literal text, in one argument that the start-up
    # must pass on whole: spaces, quotes, a backslash and file-name
    # wildcards, which it must not expand (a.txt and b.txt are there).
    EVERY = ('"%a|%A|%b|%B|%C|%d|%e|%H|%I|%m|%M|%p|%P|%S|%w|%y|%Y|%Z" '
             'a\\b * ?.txt%n%t%%%q%')

    def check_every_directive(self, args, tz, clock, zone_name):
        """Runs tolvex with `args` (ending in EVERY) in zone `tz`; `clock`
        is that zone for Python and `zone_name(t)` the %Z text at the local
        time t. Returns the local time the run began."""
        status, out, err, instants = run_on_host_clock(args, tz, clock)
        candidates = set()
        for t in instants:
            text = expected_line(self.EVERY.replace("%Z", "\x01"), t)
            candidates.add(text_mode(
                text.replace("\x01", zone_name(t)).encode() + b"\n"))
        self.assertEqual((status, err), (0, b""))
        self.assertIn(out, candidates)
        return instants[0]

    def test_every_directive_in_both_halves_of_the_day(self):
        # A zone with daylight-saving time gives Windows' names for it.
        new_york = zoneinfo.ZoneInfo("America/New_York")
        began = self.check_every_directive(
            ["-f", self.EVERY], "America/New_York", new_york,
            lambda t: "Eastern %s Time" % ("Daylight" if t.dst() else
                                           "Standard"))
        # Then a zone without one, chosen so that its hour is 06 or 18, in
        # the other half of the day from New York's: a.m. and p.m. and both
        # 12-hour clocks are read on every run.
        target = 18 if began.hour < 12 else 6
        offset = (target - datetime.datetime.now(datetime.timezone.utc).hour
                  + 12) % 24 - 12
        fixed = datetime.timezone(datetime.timedelta(hours=offset))
        with self.subTest(offset=offset):
            self.check_every_directive(
                ["-f", self.EVERY], "<%+03d>%d" % (offset, -offset), fixed,
                lambda t: "TZ Unknown")

    def test_every_directive_in_utc(self):
        self.check_every_directive(
            ["-u", "-f", self.EVERY], "Asia/Tokyo", datetime.timezone.utc,
            lambda t: "GMT")

    def test_usage_error_names_the_program_as_typed(self):
        # Typed otherwise than the file's name, C:\tools\tolvex.exe.
        typed = "C:\\TOOLS\\TOLVEX.EXE"
        status, out, err = usage_error(typed)
        self.assertEqual(
            run([], command=[WINE_LOADER, typed, "-x"], freeze=False),
            (status, out, text_mode(err)))

    def test_failed_write(self):
        with open("/dev/full", "wb") as full:
            self.assertEqual(run([], stdout=full, freeze=False),
                             (1, b"", text_mode(b"Error: write failed\n")))


@unittest.skipUnless(WINE, "needs Wine")
class WineLoader(unittest.TestCase):
    """Debian's 64-bit Wine loader is a program at 0x7d000000, and with the
    kernel's address randomisation on, its heap starts anywhere in the
    gigabyte above: in about one start in a few thousand it covers
    0x7ffe0000, the page Wine maps into every process, and the run ends
    with status 1 and no output. Every Wine run of the suite starts with
    the randomisation off (tests/wine.env), and the heap where the loader
    ends, far below that page."""

    @unittest.skipIf(WINE32, "32-bit Wine's heap moves by 32 MiB at most "
                     "(under qemu, not at all), far below that page")
    def test_heap_begins_where_the_loader_ends(self):
        # cmd.exe says it is there and waits for a line: the process, still
        # running, is then the loader's for good (it starts itself again
        # once, under the same process id).
        process = subprocess.Popen(
            [WINE_LOADER, "cmd", "/c", "echo ready& set /p line="],
            env=dict(wine.run_environment(),
                     PATH=os.environ.get("PATH", "/usr/bin:/bin")),
            cwd=WORKDIR, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, start_new_session=True,
            preexec_fn=runs.limit_resources)
        try:
            ready, _, _ = select.select([process.stdout], [], [],
                                        runs.RUNAWAY_WALL_SECONDS)
            self.assertTrue(ready, "cmd.exe said nothing")
            self.assertEqual(process.stdout.readline(), b"ready\r\n")
            heap, loader_end = self.heap_and_loader_end(process.pid)
        finally:
            try:
                process.communicate(b"\n", timeout=runs.RUNAWAY_WALL_SECONDS)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        self.assertEqual(hex(heap), hex(loader_end))

    @staticmethod
    def heap_and_loader_end(pid):
        """(where the heap of process `pid` starts, where the last of the
        loader's mappings in it ends)."""
        with open("/proc/%d/stat" % pid) as f:
            # The fields after the program's name, which is in parentheses;
            # the heap's start is the 47th field.
            fields = f.read().rsplit(")", 1)[1].split()
        heap = int(fields[47 - 3])
        loader = os.path.realpath(WINE_LOADER)
        ends = []
        with open("/proc/%d/maps" % pid) as f:
            for text in f:
                words = text.split()
                if len(words) >= 6 and words[5] == loader:
                    ends.append(int(words[0].split("-")[1], 16))
        return heap, max(ends)
