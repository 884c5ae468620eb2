"""The end-to-end suite's options and fixtures: the program under test and
how it runs (the fixture `tolvex`, a harness.Target), the Wine prefix and
server for a Windows build, the fixtures that skip a case where the program
cannot run it, and how a failed comparison of runs is shown.

    pytest tests/e2e --tolvex build/tolvex --clock build/tests/libstep_clock.so

runs every case on a build (CONTRIBUTING.md has the other targets' lines);
-k chooses cases, down to a row of a table (each row is a pytest.param with
an id of its own), and -n N (pytest-xdist) runs them in N processes side by
side.
"""

import os

import pytest

import harness
import wine

# The file a suite run by hand holds its Wine prefix by; None otherwise.
HAND_RUN_LOCK = pytest.StashKey[object]()


def pytest_addoption(parser):
    group = parser.getgroup("tolvex", "the program under test")
    group.addoption("--tolvex", metavar="PROGRAM", required=True,
                    help="the program to test: a build's tolvex, or "
                    "tolvex.exe with --wine")
    group.addoption("--clock", metavar="LIBRARY", required=True,
                    help="the frozen clock, tests/e2e/step_clock.cc built for "
                    "the program (on Wine, for the loader that runs it)")
    group.addoption("--interrupted-write", metavar="LIBRARY",
                    help="the library that interrupts every write "
                    "(its cases are skipped without it)")
    group.addoption("--fail-malloc", metavar="LIBRARY",
                    help="the allocation-failure library (its case is "
                    "skipped without it)")
    group.addoption("--memcheck", action="store_true",
                    help="run every tolvex under valgrind's memcheck")
    group.addoption("--emulator", metavar="COMMAND",
                    help="qemu-user command line that runs the program (a "
                    "cross build), as one argument")
    group.addoption("--wine", choices=["32", "64"],
                    help="run a Windows tolvex.exe on 32- or 64-bit Wine, "
                    "through tests/wine-run")
    group.addoption("--wine-server-running", action="store_true",
                    help="with --wine: the persistent Wine server of "
                    "WINEPREFIX is up (under ctest)")
    group.addoption("--wine-folder", default="tools",
                    help="with --wine: the folder of C:\\ the program is put "
                    "in (default tools)")
    group.addoption("--static", metavar="PROGRAM",
                    help="the statically linked program, tested against "
                    "--tolvex (static_cases.py; skipped without it)")
    group.addoption("--root", metavar="ROOT",
                    help="with --static: an otherwise empty root holding it "
                    "as /tolvex and the zone files, where it runs")


def pytest_configure(config):
    options = config.option
    config.stash[HAND_RUN_LOCK] = None
    if options.help or options.version:
        return  # pytest only says what it is and what it takes
    for path in [options.tolvex, options.clock, options.interrupted_write,
                 options.fail_malloc, options.static]:
        if path and not os.path.isfile(path):
            raise pytest.UsageError("no file at %s" % path)
    if options.wine:
        program = os.path.abspath(options.tolvex)
        prefix = wine.prefix(program, options.wine_server_running)
        # The first process of a run by hand (not a pytest-xdist worker,
        # which its controller started) holds the prefix and starts the
        # server, before any worker. The server first: it makes a new
        # prefix, unless the prefix has a drive C already, as installing
        # the program would give it.
        if (not options.wine_server_running
                and not hasattr(config, "workerinput")):
            config.stash[HAND_RUN_LOCK] = wine.hold_prefix(prefix)
            wine.start_server()
        wine.install(program, wine.drive_c(options.wine_folder))


def pytest_unconfigure(config):
    lock = config.stash.get(HAND_RUN_LOCK, None)
    if lock is not None:
        wine.stop_server()
        lock.close()


@pytest.fixture(scope="session")
def tolvex(pytestconfig, tmp_path_factory):
    """The program under test and how it runs: a harness.Target, whose runs
    happen in a folder of this process's."""
    return harness.Target(pytestconfig.option, tmp_path_factory.mktemp("work"))


# Where a case cannot run. A class or a case asks for one with
# @pytest.mark.usefixtures("linux"), say; its comment says why. Each is of
# the session, so that it skips before any fixture of a module or class
# makes what the case would need.

@pytest.fixture(scope="session")
def native(tolvex):
    """The program started as itself, natively or through qemu (whose -0
    sets argv[0] and which hands LD_PRELOAD to the program), for a case
    that chooses argv[0] or preloads a library of its own."""
    if tolvex.wine or tolvex.memcheck:
        pytest.skip("needs the program started as itself, not by valgrind "
                    "or Wine")


@pytest.fixture(scope="session")
def linux(tolvex):
    """The Linux program, natively, under memcheck or through qemu."""
    if tolvex.wine:
        pytest.skip("needs the Linux program")


@pytest.fixture(scope="session")
def windows(tolvex):
    """The Windows program, on Wine."""
    if not tolvex.wine:
        pytest.skip("needs the Windows program, on Wine")


@pytest.fixture(scope="session")
def wine32(tolvex):
    """The 32-bit Windows program, on 32-bit Wine."""
    if tolvex.wine_bits != "32":
        pytest.skip("needs the 32-bit tolvex.exe on 32-bit Wine")


# A failed comparison of runs: where each differs, never a diff whose cost
# grows with the texts' lengths (a line may be 150 KB).

SHOWN = 60  # characters of a value shown in the summary line


def shown(value):
    text = repr(value)
    return text if len(text) <= SHOWN else text[:SHOWN] + "..."


def difference(got, expected):
    """Where `got` and `expected` differ, in a line: for bytes, each length
    and the first differing byte with about 40 bytes around it."""
    if not isinstance(got, bytes) or not isinstance(expected, bytes):
        return "%s, expected %s" % (shown(got), shown(expected))
    at = next((i for i, (a, b) in enumerate(zip(got, expected)) if a != b),
              min(len(got), len(expected)))
    around = slice(max(at - 20, 0), at + 20)
    return ("%d bytes, expected %d; first difference at byte %d: got %r, "
            "expected %r" % (len(got), len(expected), at, got[around],
                             expected[around]))


def differences(got, expected):
    """The lines that say how two Results, or two byte strings, differ."""
    if isinstance(got, bytes):
        return ["  " + difference(got, expected)]
    return ["  %s: %s" % (field, difference(a, b))
            for field, a, b in zip(harness.Result._fields, got, expected)
            if a != b]


def comparable(got, expected):
    return (isinstance(got, harness.Result) and
            isinstance(expected, harness.Result) or
            isinstance(got, bytes) and isinstance(expected, bytes))


def pytest_assertrepr_compare(op, left, right):
    """For `got == expected` of two runs' Results or two byte strings, and
    for `got in candidates` of them, where they differ."""
    if op == "==" and comparable(left, right):
        return ["%s == %s" % (shown(left), shown(right))] + differences(
            left, right)
    if (op == "in" and isinstance(right, (list, set, tuple)) and right
            and all(comparable(left, candidate) for candidate in right)):
        lines = ["%s in %d candidates" % (shown(left), len(right))]
        for candidate in sorted(right, key=repr):
            lines += ["against %s:" % shown(candidate)] + differences(
                left, candidate)
        return lines
    return None
