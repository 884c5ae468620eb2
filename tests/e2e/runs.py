"""The one way the end-to-end suite starts a program: every run of tolvex,
of Wine's programs and of the tools the cases use (zic, localedef, the Wine
server's script), and of zic and zdump before the unit tests
(tests/unit/zone_fixtures.py), under the runner's limits: one on the time a
run takes, and one on the size of the files it writes."""

import errno
import os
import resource
import select
import signal
import subprocess
import time

# A run still going after this many seconds is killed with its process
# group: a hang's limit, not a measure of speed. No run comes near it: the
# slowest, a start of a new Wine server with its services, takes seconds.
# (ctest's TIMEOUT is the limit of a whole test.)
RUNAWAY_WALL_SECONDS = 120
# Output far beyond any run's (at most a few hundred KiB) is stopped by the
# kernel. The Wine server's script, which makes a new prefix, copies Wine's
# libraries into it, the largest 26 MB: it gets more room for its files
# (wine.start_server).
RUNAWAY_OUTPUT_BYTES = 16 << 20
PREFIX_FILE_BYTES = 256 << 20


class Runaway(AssertionError):
    """A run that went on past RUNAWAY_WALL_SECONDS, and was ended."""


def run_limited(argv, terminal=None, check=False,
                file_bytes=RUNAWAY_OUTPUT_BYTES, **popen_arguments):
    """Runs `argv` (with subprocess.Popen's arguments) in a process group of
    its own, under the runner's limits; returns its exit status, negative for
    a signal. With `terminal`, a new pseudo-terminal's two sides (the
    controlling one, the program's), the program gets the program's side
    as its standard streams, which is closed here once it has started, and
    the result is (status, what came to the controlling side until the last
    holder of the other closed it). A run still going after
    RUNAWAY_WALL_SECONDS, or still holding the terminal, is killed with its
    whole group and fails the test as a Runaway. With `check`, a status
    other than 0 fails it too. `file_bytes` is the largest file it may
    write."""
    deadline = time.monotonic() + RUNAWAY_WALL_SECONDS
    if terminal is not None:
        popen_arguments.update(stdin=terminal[1], stdout=terminal[1],
                               stderr=terminal[1])
    try:
        process = subprocess.Popen(
            argv, start_new_session=True,
            preexec_fn=lambda: limit_file_size(file_bytes),
            **popen_arguments)
    finally:
        if terminal is not None:
            os.close(terminal[1])
    try:
        shown = (None if terminal is None
                 else read_terminal(terminal[0], deadline))
        status = process.wait(timeout=max(deadline - time.monotonic(), 0))
    except (subprocess.TimeoutExpired, TimeoutError):
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        raise Runaway("%s: still running after %d s, killed"
                      % (" ".join(map(str, argv))[:500],
                         RUNAWAY_WALL_SECONDS)) from None
    if check and status != 0:
        raise AssertionError("%s: exit status %d"
                             % (" ".join(map(str, argv))[:500], status))
    return status if terminal is None else (status, bytes(shown))


def read_terminal(terminal, deadline):
    """What comes from `terminal` until its other side is closed; raises
    TimeoutError at `deadline`."""
    shown = bytearray()
    while True:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([terminal], [], [], left)[0]:
            raise TimeoutError
        try:
            data = os.read(terminal, 65536)
        except OSError as error:
            if error.errno != errno.EIO:  # EIO: no holder of the other side
                raise
            return shown
        if not data:
            return shown
        shown += data


def limit_file_size(file_bytes):
    """For preexec_fn: the limit on the size of a file the run writes,
    within any hard limit already set."""
    hard = resource.getrlimit(resource.RLIMIT_FSIZE)[1]
    if hard != resource.RLIM_INFINITY:
        file_bytes = min(file_bytes, hard)
    resource.setrlimit(resource.RLIMIT_FSIZE, (file_bytes, file_bytes))


def on_host_clock(run):
    """Calls `run()` and returns its result with every second, counted from
    the epoch, that the run may have read from the host's clock: from the
    whole second before it to the one after it."""
    before = int(time.time())
    result = run()
    after = int(time.time())
    return result, list(range(before, after + 1))
