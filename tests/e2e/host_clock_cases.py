"""The real clock reaches the program."""

import datetime
import zoneinfo

import pytest

from expected_text import expected_line
from harness import Case, row_id


class HostClock(Case):
    """The real clock reaches the program: the line against the host clock
    read just before and after the run."""

    ROWS = [([], {"tz": "America/New_York"},
             zoneinfo.ZoneInfo("America/New_York")),
            (["-u"], {"tz": "Asia/Tokyo"}, datetime.timezone.utc)]

    @pytest.mark.parametrize("args, options, clock", ROWS,
                             ids=[row_id(row) for row in ROWS])
    def test_local_and_utc_clock(self, args, options, clock):
        default = "%A %B %d, %Y %H:%M:%S"
        status, out, err, instants = self.tolvex.run_on_host_clock(
            args, options["tz"], clock)
        candidates = {
            self.tolvex.text_mode(expected_line(default, t).encode() + b"\n")
            for t in instants}
        assert (status, err) == (0, b"")
        assert out in candidates
