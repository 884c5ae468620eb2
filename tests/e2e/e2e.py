#!/usr/bin/env python3
"""End-to-end tests of the tolvex binary.

Runs the real program and compares standard output, standard error and the
exit status byte for byte.

    e2e.py [PRELOADS] TOLVEX              under a frozen clock
    e2e.py --memcheck [PRELOADS] TOLVEX   the same, under valgrind
    e2e.py --wine TOLVEX.EXE              a Windows build, on Wine
    e2e.py --wine32 --clock LIB [--wine-preload LIB2] TOLVEX.EXE
                                          the 32-bit build, on 32-bit Wine,
                                          frozen by LIB (step_clock built
                                          for i386); where qemu runs it,
                                          LIB2 is qemu_fixed_noreplace
                                          built for i386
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
concern, which the harness finds by their names and imports once it has
read the options (so this file imports none of them).

The frozen clock is libfaketime's, the build of it for the architecture of
the program it is preloaded into, or the library given with --clock. On
Wine it is preloaded into the loader process that runs the program, and
only there: the Wine server and Wine's services are started first, without
it. So the same cases run on every target, at the same instants and in the
same zones; on Wine every line feed leaves as CR LF and %Z gives Windows'
zone names, as Wine maps TZ to them.
"""

import harness

if __name__ == "__main__":
    harness.main()
