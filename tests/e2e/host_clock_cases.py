"""The real clock reaches the program."""

import datetime
import zoneinfo

from expected_text import expected_line
from harness import Case


class HostClock(Case):
    """The real clock reaches the program: the line against the host clock
    read just before and after the run."""

    def test_local_and_utc_clock(self):
        default = "%A %B %d, %Y %H:%M:%S"
        for args, tz, clock in [
                ([], "America/New_York", zoneinfo.ZoneInfo("America/New_York")),
                (["-u"], "Asia/Tokyo", datetime.timezone.utc)]:
            with self.subTest(args=args, tz=tz):
                status, out, err, instants = self.tolvex.run_on_host_clock(
                    args, tz, clock)
                candidates = {
                    self.tolvex.text_mode(expected_line(default, t).encode() +
                                          b"\n")
                    for t in instants}
                self.assertEqual((status, err), (0, b""))
                self.assertIn(out, candidates)
