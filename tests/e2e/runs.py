"""What every run of a program under test shares, in the end-to-end suite
(harness.py) and in the static program's tests (static.py): the limits that
stop a runaway, and the window of host-clock seconds a run may have read."""

import os
import resource
import signal
import subprocess
import time

# A program that runs away is stopped by what it uses: CPU seconds and output
# far beyond any run's (at most a few hundred KiB, and a second of CPU under
# valgrind), however busy the machine.
RUNAWAY_CPU_SECONDS = 60
RUNAWAY_OUTPUT_BYTES = 16 << 20
# One blocked (on a read, say) uses neither: it is stopped after this many
# seconds of waiting. No run comes near it: the slowest, a 32-bit Wine start
# through qemu, takes seconds. It is a hang's limit, not a measure of speed.
RUNAWAY_WALL_SECONDS = 120


class Runaway(AssertionError):
    """A run that went on past RUNAWAY_WALL_SECONDS, and was ended."""


def run_limited(argv, **popen_arguments):
    """Runs `argv` (subprocess.Popen's arguments) in a process group of its
    own, under the runaway limits; returns (exit status, process id). A run
    still going after RUNAWAY_WALL_SECONDS is killed with its whole group,
    and fails the test as a Runaway."""
    process = subprocess.Popen(argv, start_new_session=True,
                               preexec_fn=limit_resources, **popen_arguments)
    try:
        return process.wait(timeout=RUNAWAY_WALL_SECONDS), process.pid
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        raise Runaway("%s: still running after %d s, killed"
                      % (" ".join(argv), RUNAWAY_WALL_SECONDS)) from None


def limit_resources():
    """For preexec_fn: the runaway limits, within any hard limit already
    set."""
    for limit, value in [(resource.RLIMIT_CPU, RUNAWAY_CPU_SECONDS),
                         (resource.RLIMIT_FSIZE, RUNAWAY_OUTPUT_BYTES)]:
        hard = resource.getrlimit(limit)[1]
        if hard != resource.RLIM_INFINITY:
            value = min(value, hard)
        resource.setrlimit(limit, (value, value))


def on_host_clock(run):
    """Calls `run()` and returns its result with every second, counted from
    the epoch, that the run may have read from the host's clock: from the
    whole second before it to the one after it."""
    before = int(time.time())
    result = run()
    after = int(time.time())
    return result, list(range(before, after + 1))
