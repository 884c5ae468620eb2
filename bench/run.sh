#!/usr/bin/env bash
# Start-up cost of tolvex beside GNU date and a do-nothing C program (the
# floor every dynamically linked program pays), side by side in one run.
#
#   bench/run.sh [TOLVEX]     (default: build/tolvex)
#
# Instructions are callgrind's count for one run: repeatable whatever else the
# machine is doing. Peak RSS is /usr/bin/time's maximum resident set size.
# Targets: instructions at most 0.5x date's and at most 1.25x the floor's;
# peak RSS no more than date's.
set -euo pipefail
cd "$(dirname "$0")/.."
tolvex=$(realpath "${1:-build/tolvex}")
for tool in valgrind /usr/bin/time cc date; do
  command -v "$tool" >/dev/null || { echo "bench: needs $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'int main(void) { return 0; }\n' >"$work/floor.c"
cc -O2 -o "$work/floor" "$work/floor.c"

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected/ { print $4 }'
}
peak_rss_kib() {
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1
}

status=0
compare() {  # label, date's format, then tolvex's arguments
  local label=$1 date_format=$2
  shift 2
  local t d f tr dr fr
  t=$(instructions "$tolvex" "$@")
  d=$(instructions date "$date_format")
  f=$(instructions "$work/floor")
  tr=$(peak_rss_kib "$tolvex" "$@")
  dr=$(peak_rss_kib date "$date_format")
  fr=$(peak_rss_kib "$work/floor")
  awk -v l="$label" -v tz="$TZ" -v t="$t" -v d="$d" -v f="$f" \
      -v tr="$tr" -v dr="$dr" -v fr="$fr" 'BEGIN {
    ok = (t <= 0.5 * d && t <= 1.25 * f && tr <= dr)
    printf "%-8s %-18s %9d %9d %9d  %5.2fx %5.2fx  %6d %6d %6d  %s\n",
      l, tz, t, d, f, t / d, t / f, tr, dr, fr, ok ? "ok" : "OVER"
    exit !ok
  }' || status=1
}

printf '%-8s %-18s %9s %9s %9s  %6s %6s  %6s %6s %6s\n' \
  run TZ tolvex date floor /date /floor 'rss' 'rss' 'rss'
printf '%-8s %-18s %9s %9s %9s  %6s %6s  %6s %6s %6s\n' \
  '' '' instr instr instr '' '' tolvex date floor
for zone in America/New_York Australia/Sydney UTC Asia/Tokyo; do
  export TZ=$zone
  compare default '+%A %B %d, %Y %H:%M:%S'
  compare zone '+%a %b %e %I:%M %p %Z' -f '%a %b %e %I:%M %p %Z'
done
export TZ=America/New_York
compare utc '+%A %B %d, %Y %H:%M:%S' -u
exit $status
