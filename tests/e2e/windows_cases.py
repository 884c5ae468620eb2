"""On Windows: the README's batch file in cmd.exe, and the 32-bit exe on
32-bit Wine on the host's clock."""

import datetime
import os
import zoneinfo

import pytest

import wine
from expected_text import expected_line
from harness import FAILED_WRITE, Result, usage_error


@pytest.mark.usefixtures("windows")
class TestWindowsShell:
    """The README's batch file, run by Wine's cmd.exe: the documented lines
    print what the README says they print."""

    def test_readme_batch_file(self, tolvex):
        readme = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                              os.pardir, os.pardir, "README.md")
        with open(readme, encoding="utf-8") as f:
            text = f.read()
        # The ```bat block and the ```text block after it.
        batch = text.split("```bat\n", 1)[1].split("```", 1)[0]
        printed = text.split("```bat\n", 1)[1].split("```text\n", 1)[1]
        printed = printed.split("```", 1)[0]
        with open(wine.drive_c("tools", "stamp.bat"), "wb") as f:
            f.write(batch.replace("\n", "\r\n").encode())
        # As the README says, tolvex.exe is in a folder on the PATH.
        assert tolvex.run(
            [], at="2004-01-05 09:07:03", tz="UTC",
            command=tolvex.wine_command("cmd", "/c", "C:\\tools\\stamp.bat"),
            extra_env={"WINEPATH": "C:\\tools"}) == tolvex.expected(
                Result(0, printed.encode(), b""))


# Every directive among literal text, in one argument that the start-up must
# pass on whole: spaces, quotes, a backslash and file-name wildcards, which
# it must not expand (a.txt and b.txt are there).
EVERY = ('"%a|%A|%b|%B|%C|%d|%e|%H|%I|%m|%M|%p|%P|%S|%w|%y|%Y|%Z" '
         'a\\b * ?.txt%n%t%%%q%')


def check_every_directive(tolvex, args, tz, clock, zone_name):
    """Runs tolvex with `args` (ending in EVERY) in zone `tz`; `clock` is
    that zone for Python and `zone_name(t)` the %Z text at the local time
    t. Returns the local time the run began."""
    result, instants = tolvex.run_on_host_clock(args, tz, clock)
    assert result in [Result(0, tolvex.text_mode(
        expected_line(EVERY.replace("%Z", "\x01"), t)
        .replace("\x01", zone_name(t)).encode() + b"\n"), b"")
        for t in instants]
    return instants[0]


@pytest.mark.usefixtures("wine32")
class TestWin32Exe:
    """The 32-bit exe, on 32-bit Wine, on the host's clock: what its
    start-up, its calls into the system and its text output do. Where the
    kernel runs no 32-bit code, each start costs seconds of qemu, so each
    run checks much. (Every other case runs on this exe too, under the
    frozen clock.) A line is right for any second from the one before the
    run to the one after it, as in TestHostClock."""

    def test_every_directive_in_both_halves_of_the_day(self, tolvex):
        # A zone with daylight-saving time gives Windows' names for it.
        began = check_every_directive(
            tolvex, ["-f", EVERY], "America/New_York",
            zoneinfo.ZoneInfo("America/New_York"),
            lambda t: "Eastern %s Time" % ("Daylight" if t.dst() else
                                           "Standard"))
        # Then a zone without one, chosen so that its hour is 06 or 18, in
        # the other half of the day from New York's: a.m. and p.m. and both
        # 12-hour clocks are read on every run.
        target = 18 if began.hour < 12 else 6
        offset = (target - datetime.datetime.now(datetime.timezone.utc).hour
                  + 12) % 24 - 12
        fixed = datetime.timezone(datetime.timedelta(hours=offset))
        check_every_directive(tolvex, ["-f", EVERY],
                              "<%+03d>%d" % (offset, -offset), fixed,
                              lambda t: "TZ Unknown")

    def test_every_directive_in_utc(self, tolvex):
        check_every_directive(tolvex, ["-u", "-f", EVERY], "Asia/Tokyo",
                              datetime.timezone.utc, lambda t: "GMT")

    def test_usage_error_names_the_program_as_typed(self, tolvex):
        # Typed otherwise than the file's name, C:\tools\tolvex.exe.
        typed = "C:\\TOOLS\\TOLVEX.EXE"
        assert (tolvex.run([], at=None,
                           command=tolvex.wine_command(typed, "-x")) ==
                tolvex.expected(usage_error(typed)))

    def test_failed_write(self, tolvex):
        assert (tolvex.run([], stdout="/dev/full", at=None) ==
                tolvex.expected(FAILED_WRITE))
