"""Makes what the judgement of a zone's year is tested against
(zone_year_test.cc), so that the test program itself starts no program:

    zone_fixtures.py FOLDER

FOLDER/zones/ gets the zones of zones/test-zones.zi, compiled with zic;
FOLDER/zones.txt the zones of the system's database, one a line, each file
once (links and copies of one zone are listed once), without posix/ and
right/; FOLDER/zdump-FIRST-LAST-PART.txt, for each range of years below
and each of PARTS parts of the zones, what `zdump -v` lists for every one
of them over those years and two days on either side. zic and zdump are
the C library's, and run under the end-to-end suite's limits
(tests/e2e/runs.py)."""

import calendar
import concurrent.futures
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "e2e"))
import runs  # noqa: E402

ZONE_FOLDER = "/usr/share/zoneinfo"
# Every year 1970-2037, and a spread of years from 1900 to 2100 with the two
# years the database's short wartime periods fall in.
RANGES = [(1970, 2037)] + [(year, year) for year in
                           (1900, 1916, 1925, 1942, 1945, 1955, 2050, 2075,
                            2100)]
DAY = 86400
PARTS = 2


def tool(name):
    found = shutil.which(name, path=os.defpath + ":/usr/sbin:/sbin")
    if found is None:
        sys.exit("zone_fixtures: no %s (package libc-bin)" % name)
    return found


def zone_names():
    names, seen = [], set()
    for folder, subfolders, files in os.walk(ZONE_FOLDER):
        if folder == ZONE_FOLDER:
            subfolders[:] = [s for s in subfolders
                             if s not in ("posix", "right")]
        for name in files:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, ZONE_FOLDER)
            if (relative in ("localtime", "posixrules", "Factory")
                    or os.path.islink(path) or not os.path.isfile(path)):
                continue
            with open(path, "rb") as f:
                content = f.read()
            if content[:4] == b"TZif" and content not in seen:
                seen.add(content)
                names.append(relative)
    return sorted(names)


def utc_noon(year):
    """Noon on 1 January of `year`, UTC, in seconds since the epoch."""
    return calendar.timegm((year, 1, 1, 12, 0, 0))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    here = os.path.dirname(os.path.abspath(__file__))
    runs.run_limited([tool("zic"), "-d", os.path.join(out, "zones"),
                      os.path.join(here, "zones", "test-zones.zi")],
                     check=True, stdin=subprocess.DEVNULL)
    zones = zone_names()
    if len(zones) < 100:
        sys.exit("zone_fixtures: no zone database in %s" % ZONE_FOLDER)
    with open(os.path.join(out, "zones.txt"), "w") as f:
        f.write("".join(zone + "\n" for zone in zones))
    zdump = tool("zdump")

    def list_part(first, last, part):
        low = utc_noon(first) - 3 * DAY
        high = utc_noon(last + 1) + 2 * DAY
        name = "zdump-%d-%d-%d.txt" % (first, last, part)
        with open(os.path.join(out, name), "wb") as f:
            runs.run_limited([zdump, "-v", "-t", "%d,%d" % (low, high)]
                             + zones[part::PARTS], check=True,
                             cwd=ZONE_FOLDER,
                             env=dict(os.environ, TZDIR=ZONE_FOLDER),
                             stdin=subprocess.DEVNULL, stdout=f)

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        for done in [pool.submit(list_part, first, last, part)
                     for first, last in RANGES for part in range(PARTS)]:
            done.result()


if __name__ == "__main__":
    main()
