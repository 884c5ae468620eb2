#!/usr/bin/env python3
"""End-to-end tests of the statically linked tolvex, on the real clock.

    static.py [--root ROOT] STATIC_TOLVEX DYNAMIC_TOLVEX [unittest arguments]

A preloaded clock cannot reach a static program, so each case runs the
static program on the host's clock and accepts its output if the dynamic
program (built from the same sources, and tested under a frozen clock by
e2e.py) gives the same bytes, status and error at some second from the
clock read before the run to the clock read after it.

With --root, the static program runs in ROOT, an otherwise empty root that
holds it as /tolvex and the zone files (chroot as root, else in a user
namespace), and both programs are named /tolvex.
"""

import os
import shutil
import subprocess
import sys
import unittest

import runs
from faketime import faketime_library

USAGE = ("usage: static.py [--root ROOT] STATIC_TOLVEX DYNAMIC_TOLVEX "
         "[unittest arguments]")

# The programs under test, the clock for the dynamic one, and the command
# that runs the static one in an empty root: set from the command line.
STATIC = DYNAMIC = FAKETIME = None
IN_ROOT = None
ARGV0 = "tolvex"

EVERY_DIRECTIVE = ("%a %A %b %B %C %d %e %H %I %m %M %n %p %P %S %t %w %y %Y "
                   "%Z %% 100%")


def run(program, args, tz, stdout=subprocess.PIPE, at=None):
    """(status, stdout, stderr) of `program` as ARGV0, on the host's clock
    or, with `at`, frozen at that second."""
    env = {"PATH": "/usr/bin:/bin", "TZ": tz, "LC_ALL": "C"}
    if at is not None:
        env.update({"LD_PRELOAD": FAKETIME, "FAKETIME_FMT": "%s",
                    "FAKETIME": str(at), "FAKETIME_DONT_RESET": "1"})
    argv, executable = [ARGV0] + args, program
    if program == STATIC and IN_ROOT:
        argv, executable = IN_ROOT + [ARGV0] + args, None
    result = subprocess.run(argv, executable=executable, env=env,
                            stdout=stdout, stderr=subprocess.PIPE,
                            preexec_fn=runs.limit_resources)
    return result.returncode, result.stdout or b"", result.stderr


def in_root_command(root):
    """The command that runs a program in `root`: chroot as root, else in a
    user namespace of its own; None where neither can be done."""
    chroot = shutil.which("chroot", path="/usr/sbin:/sbin:/usr/bin:/bin")
    if chroot is None:
        return None
    if os.geteuid() == 0:
        return [chroot, root]
    if subprocess.run(["unshare", "-r", "true"],
                      stderr=subprocess.DEVNULL).returncode == 0:
        return ["unshare", "-r", chroot, root]
    return None


class StaticProgram(unittest.TestCase):

    def check_against_dynamic(self, args, tz, stdout=subprocess.PIPE):
        got, seconds = runs.on_host_clock(
            lambda: run(STATIC, args, tz, stdout))
        # The stand-in's answers, one per second the run may have read.
        expected = [run(DYNAMIC, args, tz, stdout, at) for at in seconds]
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
        self.assertTrue(err.startswith(b"Error: Usage: %s displays date and "
                                       b"time\n" % ARGV0.encode()))

    def test_failed_write(self):
        with open("/dev/full", "wb") as full:
            self.assertEqual(self.check_against_dynamic([], "UTC", full),
                             (1, b"", b"Error: write failed\n"))


if __name__ == "__main__":
    arguments = sys.argv[1:]
    root = None
    if arguments[:1] == ["--root"] and len(arguments) > 1:
        root, arguments = arguments[1], arguments[2:]
    if len(arguments) < 2 or arguments[0].startswith("-"):
        print(USAGE, file=sys.stderr)
        sys.exit(2)
    STATIC, DYNAMIC = (os.path.abspath(p) for p in arguments[:2])
    for program in (STATIC, DYNAMIC):
        if not os.path.isfile(program):
            sys.exit(f"static.py: no program at {program}")
    if root is not None:
        IN_ROOT = in_root_command(os.path.abspath(root))
        if IN_ROOT is None:
            sys.exit("static.py: --root needs chroot, as root or in a user "
                     "namespace (unshare -r)")
        ARGV0 = "/tolvex"
    FAKETIME = faketime_library(DYNAMIC)
    if FAKETIME is None:
        sys.exit("static.py: needs libfaketime (Debian package faketime)")
    unittest.main(argv=sys.argv[:1] + arguments[2:], verbosity=2)
