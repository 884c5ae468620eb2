#!/usr/bin/env bash
# Start-up cost of tolvex against what the job costs at the least and
# against an empty C program, in six zones; and the static program that the
# tarball ships, against the same job floor.
#
#   bench/run.sh [--check] [TOLVEX [STATIC_TOLVEX]]
#       (defaults: build/tolvex, build-static-release/tolvex, the program of
#       the release-static preset; without it, its rows are left out, and
#       the bench says so, unless --check asks for every budget: then a
#       missing program fails the bench, as a budget exceeded does; the
#       native stage of scripts/test runs it so)
#
# Instructions are callgrind's count for one run: repeatable whatever else
# the machine is doing. Peak RSS is /usr/bin/time's maximum resident set
# size, in KiB. The programs compared:
#   floor  the job floor (bench/job-floor.c): clock, localtime_r, the
#          default line formatted by hand, one write(2)
#   empty  int main(void) { return 0; }
# Targets, in every zone:
#   default line                    at most 1.03x the job floor
#   -f '%a %b %e %I:%M %p %Z'       at most 1.05x the job floor
#   -u                              at most 1.03x the empty program
#   peak RSS of the -f above        at most 1.25x the job floor's (the
#                                   figure moves by a tenth from run to run)
#   static program: default line    at most 0.45x the job floor
#   static program: the -f above    at most 0.45x the job floor
# And once, in UTC: the second 2,000 letters of an option cluster cost at
# most 1.10x what the first 2,000 did (the scan is linear; one that walked
# the arguments again for every letter would cost about 3x).
# The bench prints every figure and ratio, marks a miss with OVER, or with
# "no figure" where a run gave none, and exits 1 if there was one. (The
# Windows exe's size is checked by its build's tests: at most 32 KiB
# stripped.)
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
if [[ ${1-} == --check ]]; then
  check=true
  shift
fi
tolvex=${1:-build/tolvex}
static=${2:-build-static-release/tolvex}
if $check; then
  for program in "$tolvex" "$static"; do
    [[ -x $program ]] || { echo "bench: no program at $program" >&2; exit 2; }
  done
fi
tolvex=$(realpath "$tolvex")
if [[ -x $static ]]; then
  static=$(realpath "$static")
else
  echo "bench: no static program at $static, so no static rows (build it:" \
       "cmake --preset release-static && cmake --build --preset release-static)"
  static=
fi
for tool in valgrind /usr/bin/time cc; do
  command -v "$tool" >/dev/null || { echo "bench: needs $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/floor" bench/job-floor.c
printf 'int main(void) { return 0; }\n' >"$work/empty.c"
cc -O2 -o "$work/empty" "$work/empty.c"

instructions() {
  local log
  if ! log=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" \
               2>&1 >/dev/null); then
    printf 'bench: %s fails under callgrind:\n%s\n' "$*" "$log" >&2
    return 1
  fi
  awk '/Collected/ { print $4 }' <<<"$log"
}
peak_rss_kib() {
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1
}

zone_format='%a %b %e %I:%M %p %Z'
status=0
# row: label, tolvex's figure, reference figure, its name, limit as a ratio.
# A figure that a run failed to give fails the row.
row() {
  awk -v l="$1" -v tz="$TZ" -v t="$2" -v r="$3" -v name="$4" -v max="$5" '
    BEGIN {
      if (t !~ /^[0-9]+$/ || r !~ /^[1-9][0-9]*$/) {
        printf "%-18s %-8s no figure: tolvex \"%s\", %s \"%s\"\n",
          tz, l, t, name, r
        exit 1
      }
      ok = t <= max * r
      printf "%-18s %-8s %9d  %-6s %9d  %6.3fx  (max %.2fx)  %s\n",
        tz, l, t, name, r, t / r, max, ok ? "ok" : "OVER"
      exit !ok
    }' || status=1
}

printf '%-18s %-8s %9s  %-6s %9s  %7s\n' TZ run tolvex vs. figure ratio
for zone in America/New_York UTC Asia/Tokyo Australia/Sydney Asia/Kolkata \
            Africa/Casablanca; do
  export TZ=$zone
  floor=$(instructions "$work/floor")
  empty=$(instructions "$work/empty")
  default=$(instructions "$tolvex")
  named=$(instructions "$tolvex" -f "$zone_format")
  utc=$(instructions "$tolvex" -u)
  row default "$default" "$floor" floor 1.03
  row zone "$named" "$floor" floor 1.05
  row -u "$utc" "$empty" empty 1.03
  rss=$(peak_rss_kib "$tolvex" -f "$zone_format")
  floor_rss=$(peak_rss_kib "$work/floor")
  row rss-KiB "$rss" "$floor_rss" floor 1.25
  if [[ -n $static ]]; then
    row static "$(instructions "$static")" "$floor" floor 0.45
    row static-z "$(instructions "$static" -f "$zone_format")" "$floor" floor 0.45
  fi
done

export TZ=UTC
cluster() { printf -- '-u%s' "$(head -c "$1" /dev/zero | tr '\0' u)"; }
no_letters=$(instructions "$tolvex" -u)
first=$(instructions "$tolvex" "$(cluster 2000)")
both=$(instructions "$tolvex" "$(cluster 4000)")
row cluster $((both - first)) $((first - no_letters)) first 1.10
exit $status
