"""The real clock reaches the program."""

import datetime
import zoneinfo

import pytest

from expected_text import expected_line
from harness import Result

DEFAULT = "%A %B %d, %Y %H:%M:%S"


class TestHostClock:
    """The real clock reaches the program: the line against the host clock
    read just before and after the run."""

    @pytest.mark.parametrize("args, tz, clock", [
        pytest.param([], "America/New_York",
                     zoneinfo.ZoneInfo("America/New_York"), id="New_York"),
        pytest.param(["-u"], "Asia/Tokyo", datetime.timezone.utc,
                     id="utc"),
    ])
    def test_local_and_utc_clock(self, tolvex, args, tz, clock):
        result, instants = tolvex.run_on_host_clock(args, tz, clock)
        assert result in [
            Result(0, tolvex.text_mode(expected_line(DEFAULT, t).encode()
                                       + b"\n"), b"")
            for t in instants]
