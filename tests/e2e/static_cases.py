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
import types

import pytest

import runs
from harness import FAILED_WRITE

EVERY_DIRECTIVE = ("%a %A %b %B %C %d %e %H %I %m %M %n %p %P %S %t %w %y %Y "
                   "%Z %% 100%")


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


@pytest.fixture(scope="module")
def static(tolvex):
    """How the static program runs: the run options of harness.Target.run
    that start it, and the name it has."""
    options = tolvex.options
    if not options.static:
        pytest.skip("needs --static, the static program")
    if tolvex.emulator and not options.root:
        pytest.fail("--emulator needs --root, with the emulator's program "
                    "in it")
    if not options.root:
        return types.SimpleNamespace(
            argv0="tolvex", options={"program": os.path.abspath(
                options.static)})
    in_root = in_root_command(os.path.abspath(options.root))
    if in_root is None:
        pytest.fail("--root needs chroot, as root or in a user namespace "
                    "(unshare -r)")
    # Another machine's program runs through the emulator in the root.
    emulator = []
    if tolvex.emulator:
        emulator = ["/" + os.path.basename(tolvex.emulator[0]), "-0",
                    "/tolvex"]
    return types.SimpleNamespace(
        argv0="/tolvex", options={"command": in_root + emulator + ["/tolvex"]})


def check_against_dynamic(tolvex, static, args, tz, stdout=None):
    """Runs the static program; fails unless the dynamic one gives the same
    Result at one of the seconds the run may have read. Returns it."""
    got, seconds = runs.on_host_clock(lambda: tolvex.run(
        args, argv0=static.argv0, tz=tz, stdout=stdout, at=None,
        **static.options))
    assert got in [tolvex.run(args, argv0=static.argv0, tz=tz, stdout=stdout,
                              at=at) for at in seconds]
    return got


# Not under valgrind or Wine: the static program is a Linux build's.
@pytest.mark.usefixtures("native")
class TestStaticProgram:

    # Each zone with every directive, in local time and UTC, and the default
    # line.
    @pytest.mark.parametrize("tz", [
        "America/New_York", "Australia/Sydney", "Asia/Kolkata",
        "Europe/Berlin", "UTC", "EST5EDT,M3.2.0,M11.1.0"])
    @pytest.mark.parametrize("args", [
        pytest.param(["-f", EVERY_DIRECTIVE], id="every-directive"),
        pytest.param(["-u", "-f", EVERY_DIRECTIVE], id="every-directive-utc"),
        pytest.param([], id="default")])
    def test_every_directive_in_several_zones(self, tolvex, static, args,
                                              tz):
        status, out, err = check_against_dynamic(tolvex, static, args, tz)
        assert (status, err) == (0, b"")

    def test_usage_error(self, tolvex, static):
        status, out, err = check_against_dynamic(tolvex, static, ["-x"],
                                                 "UTC")
        assert (status, out) == (1, b"")
        assert err.startswith(b"Error: Usage: %s displays date and time\n"
                              % static.argv0.encode())

    def test_failed_write(self, tolvex, static):
        assert (check_against_dynamic(tolvex, static, [], "UTC", "/dev/full")
                == FAILED_WRITE)
