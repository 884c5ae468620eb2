"""The end-to-end suite's options and fixtures: the program under test and
how it runs (harness.Target), the Wine prefix and server for a Windows
build, and the skips that the cases' marks ask for where it runs.

    pytest tests/e2e --tolvex build/tolvex --clock build/tests/libstep_clock.so

runs every case on a build (CONTRIBUTING.md has the other targets' lines);
-k chooses cases, down to a row of a table (each row is a test of its own,
named by its arguments and options: harness.row_id), and -n N
(pytest-xdist) runs them in N processes side by side.
"""

import os

import pytest

import harness
import wine

TARGET = pytest.StashKey[harness.Target]()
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
    config.addinivalue_line(
        "markers", "skip_on(*traits, reason): not where the program runs "
        "with any of these traits (wine, wine32, memcheck, emulated)")
    config.addinivalue_line(
        "markers", "only_on(*traits, reason): only where the program runs "
        "with one of these traits")
    options = config.option
    if options.help or options.version:
        return  # pytest only says what it is and what it takes
    for path in [options.tolvex, options.clock, options.interrupted_write,
                 options.fail_malloc, options.static]:
        if path and not os.path.isfile(path):
            raise pytest.UsageError("no file at %s" % path)
    target = config.stash[TARGET] = harness.Target(options)
    config.stash[HAND_RUN_LOCK] = None
    if target.wine:
        prefix = wine.prefix(target.program, options.wine_server_running)
        # The first process of a run by hand (not a pytest-xdist worker,
        # which its controller started) holds the prefix and starts the
        # server, before any worker.
        if (not options.wine_server_running
                and not hasattr(config, "workerinput")):
            # The server first: it makes a new prefix, unless the prefix
            # has a drive C already, as installing the program would give it.
            config.stash[HAND_RUN_LOCK] = wine.hold_prefix(prefix)
            wine.start_server()
            wine.install(target.program, wine.drive_c(options.wine_folder))
        else:
            wine.install(target.program, wine.drive_c(options.wine_folder))


def pytest_unconfigure(config):
    target = config.stash.get(TARGET, None)
    if target is not None:
        target.remove_workdir()
    if config.stash.get(HAND_RUN_LOCK, None) is not None:
        wine.stop_server()
        config.stash[HAND_RUN_LOCK].close()


def pytest_collection_modifyitems(config, items):
    traits = config.stash[TARGET].traits
    for item in items:
        for mark in item.iter_markers("skip_on"):
            if traits.intersection(mark.args):
                item.add_marker(pytest.mark.skip(reason=mark.kwargs["reason"]))
        for mark in item.iter_markers("only_on"):
            if not traits.intersection(mark.args):
                item.add_marker(pytest.mark.skip(reason=mark.kwargs["reason"]))


def pytest_pycollect_makeitem(collector, name, obj):
    """A class of cases is a subclass of harness.Case, whatever its name."""
    if (isinstance(obj, type) and issubclass(obj, harness.Case)
            and obj is not harness.Case):
        return pytest.Class.from_parent(collector, name=name, obj=obj)
    return None


@pytest.fixture(scope="session")
def tolvex(pytestconfig):
    """The program under test and how it runs: a harness.Target."""
    return pytestconfig.stash[TARGET]


@pytest.fixture(scope="class", autouse=True)
def _tolvex_for_the_class(request, tolvex):
    """Gives a class of cases its Target as cls.tolvex, before its own
    set-up."""
    if request.cls is not None:
        request.cls.tolvex = tolvex
