#!/usr/bin/env python3
"""End-to-end tests of the tolvex binary.

Runs the real program and compares standard output, standard error and the
exit status byte for byte.

    e2e.py [PRELOADS] TOLVEX              under a frozen clock
    e2e.py --memcheck [PRELOADS] TOLVEX   the same, under valgrind
    e2e.py --wine TOLVEX.EXE              a Windows build, on Wine
    e2e.py --wine32 TOLVEX.EXE            the 32-bit build, on 32-bit Wine:
                                          the Win32Exe and WindowsConsole
                                          cases
    e2e.py --clock LIB [--emulator CMD] [PRELOADS] TOLVEX
                                          a cross build: frozen by LIB,
                                          run through qemu-user's CMD

PRELOADS are the test libraries built beside tolvex (--fail-malloc,
--step-clock, --interrupted-write); a test that needs one that was not
given is skipped.

Test names (DateLine, ZoneName.test_zone_names) choose tests; --shard K/N
runs every N-th of them, from the K-th on, so that slow runs can share the
machine's cores.

The harness is harness.py; the cases are in the *_cases.py modules, by
concern, and every one of them is run from here.

The frozen clock is libfaketime's, the build of it for the architecture of
the program it is preloaded into. On Wine it is preloaded into the wine64
process that runs the program, and only there: the Wine server and Wine's
services are started first, without it. So the same cases run on every
target, at the same instants and in the same zones; on Wine every line feed
leaves as CR LF and %Z gives Windows' zone names, as Wine maps TZ to them.
"""

import sys

import harness
# Every class of cases, by name, so that a test is chosen as Class.test.
from date_line_cases import (ClockOutOfRange, DateLine,  # noqa: F401
                             PastTheYear2038)
from host_clock_cases import HostClock  # noqa: F401
from hostile_input_cases import HostileInput, HostileZoneFiles  # noqa: F401
from output_cases import Output  # noqa: F401
from windows_cases import Win32Exe, WindowsShell  # noqa: F401
from windows_console_cases import WindowsConsole  # noqa: F401
from zone_cases import (SystemZone, ZoneAbbreviations, ZoneName,  # noqa: F401
                        ZoneYearExact)

if __name__ == "__main__":
    harness.main(sys.modules[__name__], [Win32Exe, WindowsConsole])
