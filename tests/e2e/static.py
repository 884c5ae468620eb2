#!/usr/bin/env python3
"""End-to-end tests of the statically linked tolvex, on the real clock.

    static.py STATIC_TOLVEX DYNAMIC_TOLVEX [unittest arguments]

A preloaded clock cannot reach a static program, so each case runs the
static program on the host's clock and accepts its output if the dynamic
program (built from the same sources, and tested under a frozen clock by
e2e.py) gives the same bytes, status and error at some second from the
clock read before the run to the clock read after it.
"""

import os
import resource
import subprocess
import sys
import time
import unittest

from faketime import faketime_library

USAGE = "usage: static.py STATIC_TOLVEX DYNAMIC_TOLVEX [unittest arguments]"

# The programs under test and the clock for the dynamic one: set from the
# command line.
STATIC = DYNAMIC = FAKETIME = None

EVERY_DIRECTIVE = ("%a %A %b %B %C %d %e %H %I %m %M %n %p %P %S %t %w %y %Y "
                   "%Z %% 100%")


def limit_cpu():
    # A runaway program is stopped by the CPU it uses, never by the time the
    # run takes on a busy machine.
    resource.setrlimit(resource.RLIMIT_CPU, (60, 60))


def run(program, args, tz, stdout=subprocess.PIPE, at=None):
    """(status, stdout, stderr) of `program` as `tolvex`, on the host's
    clock or, with `at`, frozen at that second."""
    env = {"PATH": "/usr/bin:/bin", "TZ": tz, "LC_ALL": "C"}
    if at is not None:
        env.update({"LD_PRELOAD": FAKETIME, "FAKETIME_FMT": "%s",
                    "FAKETIME": str(at), "FAKETIME_DONT_RESET": "1"})
    result = subprocess.run(["tolvex"] + args, executable=program, env=env,
                            stdout=stdout, stderr=subprocess.PIPE,
                            preexec_fn=limit_cpu)
    return result.returncode, result.stdout or b"", result.stderr


class StaticProgram(unittest.TestCase):

    def check_against_dynamic(self, args, tz, stdout=subprocess.PIPE):
        before = int(time.time())
        got = run(STATIC, args, tz, stdout)
        after = int(time.time())
        # The stand-in's answers, one per second the run may have read.
        expected = [run(DYNAMIC, args, tz, stdout, at)
                    for at in range(before, after + 1)]
        self.assertIn(got, expected)
        return got

    def test_every_directive_in_several_zones(self):
        for tz in ["America/New_York", "Australia/Sydney", "Asia/Kolkata",
                   "Europe/Berlin", "UTC", "EST5EDT,M3.2.0,M11.1.0"]:
            for args in (["-f", EVERY_DIRECTIVE], ["-u", "-f", EVERY_DIRECTIVE],
                         []):
                with self.subTest(tz=tz, args=args):
                    status, out, err = self.check_against_dynamic(args, tz)
                    self.assertEqual((status, err), (0, b""))

    def test_usage_error(self):
        status, out, err = self.check_against_dynamic(["-x"], "UTC")
        self.assertEqual((status, out), (1, b""))
        self.assertTrue(err.startswith(b"Error: Usage: tolvex "))

    def test_failed_write(self):
        with open("/dev/full", "wb") as full:
            self.assertEqual(self.check_against_dynamic([], "UTC", full),
                             (1, b"", b"Error: write failed\n"))


if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1].startswith("-"):
        print(USAGE, file=sys.stderr)
        sys.exit(2)
    STATIC, DYNAMIC = (os.path.abspath(p) for p in sys.argv[1:3])
    for program in (STATIC, DYNAMIC):
        if not os.path.isfile(program):
            sys.exit(f"static.py: no program at {program}")
    FAKETIME = faketime_library(DYNAMIC)
    if FAKETIME is None:
        sys.exit("static.py: needs libfaketime (Debian package faketime)")
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
