"""The statically linked tolvex (the tarball's), on the host's clock.

    pytest tests/e2e/static_cases.py --static STATIC --tolvex DYNAMIC \
        --clock LIBRARY [--root ROOT]

A preloaded clock cannot reach a static program, so each case runs the
static program on the host's clock and accepts its output if the dynamic
program (built from the same sources, and tested under the frozen clock by
the rest of the suite) gives the same bytes, status and error under the
clock frozen at some second from the clock read before the run to the clock
read after it.

With --root, the static program runs in ROOT, an otherwise empty root that
holds it as /tolvex and the zone files (chroot as root, else in a user
namespace), and both programs are named /tolvex. Another machine's static
program (with --emulator, which runs the dynamic one) runs in the root
through the emulator's own program, which must be there too, as /NAME
(a static qemu-user, such as /qemu-aarch64-static).
"""

import os
import shutil
import subprocess

import pytest

import runs
from harness import Case, row_id, skip_on

EVERY_DIRECTIVE = ("%a %A %b %B %C %d %e %H %I %m %M %n %p %P %S %t %w %y %Y "
                   "%Z %% 100%")

# Each zone with every directive, in local time and UTC, and the default
# line.
ZONE_ROWS = [
    (args, {"tz": tz})
    for tz in ["America/New_York", "Australia/Sydney", "Asia/Kolkata",
               "Europe/Berlin", "UTC", "EST5EDT,M3.2.0,M11.1.0"]
    for args in (["-f", EVERY_DIRECTIVE], ["-u", "-f", EVERY_DIRECTIVE], [])]


def in_root_command(root):
    """The command that runs a program in `root`: chroot as root, else in a
    user namespace of its own; None where neither can be done."""
    chroot = shutil.which("chroot", path="/usr/sbin:/sbin:/usr/bin:/bin")
    if chroot is None:
        return None
    if os.geteuid() == 0:
        return [chroot, root]
    if runs.run_limited(["unshare", "-r", "true"], stdin=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL) == 0:
        return ["unshare", "-r", chroot, root]
    return None


@skip_on("wine", "memcheck", reason="the static program is a Linux build's")
class StaticProgram(Case):

    @pytest.fixture(autouse=True, scope="class")
    def _static_program(self, request, tolvex):
        cls = request.cls
        options = tolvex.options
        if not options.static:
            pytest.skip("needs --static, the static program")
        cls.static = os.path.abspath(options.static)
        cls.argv0, cls.in_root = "tolvex", None
        if options.root:
            cls.in_root = in_root_command(os.path.abspath(options.root))
            if cls.in_root is None:
                pytest.fail("--root needs chroot, as root or in a user "
                            "namespace (unshare -r)")
            cls.argv0 = "/tolvex"
        # Another machine's program runs through the emulator in the root.
        cls.emulator_in_root = []
        if cls.tolvex.emulator:
            if not cls.in_root:
                pytest.fail("--emulator needs --root, with the emulator's "
                            "program in it")
            cls.emulator_in_root = [
                "/" + os.path.basename(cls.tolvex.emulator[0]), "-0",
                cls.argv0]

    def check_against_dynamic(self, args, tz, stdout=None):
        static = dict(argv0=self.argv0, tz=tz, stdout=stdout, at=None)
        if self.in_root:
            static["command"] = (self.in_root + self.emulator_in_root
                                 + [self.argv0])
        else:
            static["program"] = self.static
        got, seconds = runs.on_host_clock(
            lambda: self.tolvex.run(args, **static))
        # The dynamic program's answers, one per second the run may have
        # read.
        expected = [self.tolvex.run(args, argv0=self.argv0, tz=tz,
                                    stdout=stdout, at=at) for at in seconds]
        assert got in expected
        return got

    @pytest.mark.parametrize("args, options", ZONE_ROWS,
                             ids=[row_id(row) for row in ZONE_ROWS])
    def test_every_directive_in_several_zones(self, args, options):
        status, out, err = self.check_against_dynamic(args, options["tz"])
        assert (status, err) == (0, b"")

    def test_usage_error(self):
        status, out, err = self.check_against_dynamic(["-x"], "UTC")
        assert (status, out) == (1, b"")
        assert err.startswith(b"Error: Usage: %s displays date and time\n"
                              % self.argv0.encode())

    def test_failed_write(self):
        with open("/dev/full", "wb") as full:
            assert (self.check_against_dynamic([], "UTC", full) ==
                    (1, b"", b"Error: write failed\n"))
