"""What every run of a program under test shares, in the end-to-end suite
(harness.py) and in the static program's tests (static.py): the limits that
stop a runaway, and the window of host-clock seconds a run may have read."""

import resource
import time

# A program that runs away is stopped by what it uses, never by the time it
# takes: CPU seconds and output far beyond any run's (at most a few hundred
# KiB, and a second of CPU under valgrind), however busy the machine.
RUNAWAY_CPU_SECONDS = 60
RUNAWAY_OUTPUT_BYTES = 16 << 20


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
