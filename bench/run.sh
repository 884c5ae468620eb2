#!/usr/bin/env bash
# Start-up cost of tolvex against what the job costs at the least and
# against an empty C program, in six zones; and the static program that the
# tarball ships, against the same job floor. Then %Z at its cheapest, in
# daylight time, and at its dearest, in a zone with no data to read. Last,
# for a sense of scale and without a budget, the wall-clock time of tolvex
# and of the job floor, run in turn by hyperfine where it is installed.
#
#   bench/run.sh [--check] [TOLVEX [STATIC_TOLVEX]]
#   bench/run.sh --budgets      prints the budgets alone
#       (defaults: build/tolvex, build-static-release/tolvex, the program of
#       the release-static preset; without it, its rows are left out, and
#       the bench says so, unless --check asks for every budget: then a
#       missing program fails the bench, as a budget exceeded does; the
#       native stage of scripts/test runs it so)
#
# Instructions are callgrind's count for one run. Memory is what the
# program touches of its own (bench/own-memory.c): the pages that are not a
# shared file's, counted as it exits. Both figures are the same from run to
# run, whatever else the machine is doing. The programs compared:
#   floor  the job floor (bench/job-floor.c): clock, localtime_r, the
#          default line formatted by hand, one write(2)
#   empty  int main(void) { return 0; }
# The budgets are the table below, BUDGETS, and nowhere else; --budgets
# prints it. The bench prints every figure and ratio, marks a miss with
# OVER, or with "no figure" where a run gave none, and exits 1 if there was
# one. (The Windows exe's size is checked by its build's tests.)
set -euo pipefail
cd "$(dirname "$0")/.."

# The budgets: each row's name, the most tolvex's figure may be as a ratio
# of the reference's, the reference, and what is measured. Every row but
# the last three is measured in each of six zones.
#   floor  the job floor's figure; empty: the empty program's;
#   %H     tolvex's own with -f "%H %H";
#   first  the cost of the first 2,000 letters of an option cluster
BUDGETS='
default   1.03  floor  instructions: the default line
zone      1.10  floor  instructions: -f "%a %b %e %I:%M %p %Z"
-u        1.04  empty  instructions: -u
memory    1.25  floor  KiB of its own touched: -f "%a %b %e %I:%M %p %Z"
static    0.45  floor  instructions: the static program, the default line
static-z  0.45  floor  instructions: the static program, -f as for zone
daylight  1.005 %H     instructions, in daylight time all year: -f "%H %Z"
search    50    floor  instructions, TZ=: (no data: one local year searched
                       hour by hour): -f as for zone
cluster   1.10  first  instructions, in UTC: the second 2,000 letters of an
                       option cluster (linear: a scan that walked the
                       arguments again for every letter would cost 3x)
'
print_budgets() {
  printf 'row       max    vs.    figure\n%s' "${BUDGETS#$'\n'}"
}
budget() {  # the field $2 (2: max, 3: reference) of row $1
  awk -v row="$1" -v field="$2" '$1 == row { print $field }' <<<"$BUDGETS"
}

check=false
case ${1-} in
  --check) check=true; shift ;;
  --budgets) print_budgets; exit 0 ;;
esac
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
for tool in valgrind cc; do
  command -v "$tool" >/dev/null || { echo "bench: needs $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/floor" bench/job-floor.c
printf 'int main(void) { return 0; }\n' >"$work/empty.c"
cc -O2 -o "$work/empty" "$work/empty.c"
cc -O2 -o "$work/own-memory" bench/own-memory.c

instructions() {
  local log
  if ! log=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" \
               2>&1 >/dev/null); then
    printf 'bench: %s fails under callgrind:\n%s\n' "$*" "$log" >&2
    return 1
  fi
  awk '/Collected/ { print $4 }' <<<"$log"
}
own_memory_kib() {
  "$work/own-memory" "$@" 2>&1 >/dev/null | tail -1
}

zone_format='%a %b %e %I:%M %p %Z'
status=0
# row: its name in BUDGETS, tolvex's figure, the reference's figure. A
# figure that a run failed to give fails the row.
row() {
  awk -v l="$1" -v tz="$TZ" -v t="$2" -v r="$3" -v name="$(budget "$1" 3)" \
      -v max="$(budget "$1" 2)" '
    BEGIN {
      if (t !~ /^[0-9]+$/ || r !~ /^[1-9][0-9]*$/) {
        printf "%-18s %-8s no figure: tolvex \"%s\", %s \"%s\"\n",
          tz, l, t, name, r
        exit 1
      }
      ok = t <= max * r
      printf "%-18s %-8s %9d  %-6s %9d  %6.3fx  (max %gx)  %s\n",
        tz, l, t, name, r, t / r, max, ok ? "ok" : "OVER"
      exit !ok
    }' || status=1
}

print_budgets
echo
printf '%-18s %-8s %9s  %-6s %9s  %7s\n' TZ run tolvex vs. figure ratio
for zone in America/New_York UTC Asia/Tokyo Australia/Sydney Asia/Kolkata \
            Africa/Casablanca; do
  export TZ=$zone
  floor=$(instructions "$work/floor")
  empty=$(instructions "$work/empty")
  default=$(instructions "$tolvex")
  named=$(instructions "$tolvex" -f "$zone_format")
  utc=$(instructions "$tolvex" -u)
  row default "$default" "$floor"
  row zone "$named" "$floor"
  row -u "$utc" "$empty"
  row memory "$(own_memory_kib "$tolvex" -f "$zone_format")" \
      "$(own_memory_kib "$work/floor")"
  if [[ -n $static ]]; then
    row static "$(instructions "$static")" "$floor"
    row static-z "$(instructions "$static" -f "$zone_format")" "$floor"
  fi
done

export TZ='AAA3BBB,J1/0,J365/24'
row daylight "$(instructions "$tolvex" -f '%H %Z')" \
    "$(instructions "$tolvex" -f '%H %H')"
export TZ=:
row search "$(instructions "$tolvex" -f "$zone_format")" \
    "$(instructions "$work/floor")"

export TZ=UTC
cluster() { printf -- '-u%s' "$(head -c "$1" /dev/zero | tr '\0' u)"; }
no_letters=$(instructions "$tolvex" -u)
first=$(instructions "$tolvex" "$(cluster 2000)")
both=$(instructions "$tolvex" "$(cluster 4000)")
row cluster $((both - first)) $((first - no_letters))

# Seconds move with whatever else the machine does, so they are shown, not
# judged.
echo
if command -v hyperfine >/dev/null; then
  TZ=America/New_York hyperfine --shell=none --warmup 20 --runs 300 \
    --style basic -n tolvex "$tolvex -f '$zone_format'" \
    -n floor "$work/floor"
else
  echo "bench: no hyperfine (Debian's hyperfine), so no wall-clock times"
fi
exit $status
