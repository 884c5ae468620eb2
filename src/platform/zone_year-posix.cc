// The zone's year on the C library: whether the local year of an instant of
// standard time holds daylight-saving time, asked of the C library's own
// conversions at instants that the zone's data, a few probes or a search of
// the year choose. See zone_information_at in platform.h.

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/calendar.h"
#include "platform/platform.h"
#include "platform/unicode.h"
#include "platform/zone_data/zone_data.h"

namespace {

constexpr long long kHour = 3600;
constexpr long long kDay = 24 * kHour;

// The format's range of offsets (RFC 8536): local time from 24:59:59
// behind UTC to 25:59:59 ahead.
constexpr long long kLeastOffset = -89999;
constexpr long long kMostOffset = 93599;

// How far the search looks on either side of the instant's own offset:
// further than a rule text's daylight offset can differ from its standard
// one.
constexpr long long kSearchMargin = 26 * kHour;

// A zone abbreviation (UTF-8 from the C library, or none) as a name field
// of the record.
void copy_zone_name(const char* name, WCHAR (&out)[32]) {
  utf8_to_utf16(name == nullptr ? std::string_view() : std::string_view(name),
                out, sizeof out / sizeof out[0]);
}

bool convert(long long instant, std::tm* out) {
  const std::time_t time = static_cast<std::time_t>(instant);
  return localtime_r(&time, out) != nullptr;
}

long long utc_year_start(long long year) {
  return days_from_civil(year, 1, 1) * kDay;
}

// Whether the C library's conversion is the data's type: offset, daylight
// flag and name.
bool agrees(const std::tm& tm, const ZoneType& type) {
  return tm.tm_gmtoff == type.offset && (tm.tm_isdst > 0) == type.daylight &&
         tm.tm_zone != nullptr && type.name.data() != nullptr &&
         type.name == tm.tm_zone;
}

// What the zone's data settle of a local year.
enum class Verdict { kDaylight, kNoDaylight, kOpen };

// The first transition after `at`.
std::size_t next_transition(const ZoneFile& file, long long at) {
  std::size_t low = 0;
  std::size_t high = file.times;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (zone_transition(file, middle) <= at)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

// The local year of `now` (the C library's conversion of `instant`, in
// standard time) judged by the zone file's spans of one type, from the
// first that may reach it to the last, past the last transition the
// footer's rule. Each is trusted only where the C library agrees with it:
// at its first instant (or the first that may be of the year), and for the
// span that holds `instant`, at that instant too. Within a span the local
// time only moves forward, so a daylight span reaches the year when its
// first instant is of the year or before it and its last of the year or
// after it: the last is converted too. Open where the data and the C
// library disagree, where the footer's rule, reached, is more than a name
// and an offset, or past kZoneYearMostSpans spans.
Verdict walk_file(const ZoneFile& file, long long instant, const std::tm& now) {
  const long long y = now.tm_year + 1900LL;
  const long long own = now.tm_gmtoff;
  const ZoneOffsets offsets = zone_offsets(file);
  const long long to =
      utc_year_start(y + 1) - std::min(offsets.least, own) + kDay;
  long long at = utc_year_start(y) - std::max(offsets.most, own) - kDay;
  const std::size_t first_span = next_transition(file, at);
  for (std::size_t next = first_span;; ++next) {
    if (next - first_span == kZoneYearMostSpans)
      return Verdict::kOpen;
    const bool tail = next == file.times;
    const long long until = tail ? to : zone_transition(file, next);
    // The type the last transition began (the first type before any), or
    // from the last transition on, the footer's rule where there is one.
    ZoneType type =
        zone_type(file, next == 0 ? 0 : zone_type_index(file, next - 1));
    if (tail && !file.rule_text.empty() &&
        !read_plain_rule(file.rule_text, &type))
      return Verdict::kOpen;
    std::tm first{};
    if (!convert(at, &first) || !agrees(first, type))
      return Verdict::kOpen;
    if (instant >= at && instant < until && !agrees(now, type))
      return Verdict::kOpen;
    if (type.daylight && first.tm_year == now.tm_year)
      return Verdict::kDaylight;
    if (type.daylight && first.tm_year < now.tm_year) {
      std::tm last{};
      if (!convert(std::min(until, to) - 1, &last) || !agrees(last, type))
        return Verdict::kOpen;
      if (last.tm_year >= now.tm_year)
        return Verdict::kDaylight;
    }
    if (until >= to)
      return Verdict::kNoDaylight;
    at = until;
  }
}

// Whether `instant` is daylight time of local year `year` (tm_year).
bool daylight_of(long long instant, int year) {
  std::tm tm{};
  return convert(instant, &tm) && tm.tm_year == year && tm.tm_isdst > 0;
}

// Noon on the first of each month, by the instant's own offset: a year
// under any real rule has daylight time at one of them.
bool probes_find_daylight(const std::tm& now) {
  const long long y = now.tm_year + 1900LL;
  constexpr unsigned kMonths[] = {7, 1, 4, 10, 2, 8, 3, 9, 5, 11, 6, 12};
  for (unsigned month : kMonths)
    if (daylight_of(
            days_from_civil(y, month, 1) * kDay + 12 * kHour - now.tm_gmtoff,
            now.tm_year))
      return true;
  return false;
}

// The first instant after `low`, up to `high`, whose local year is after
// `year` (tm_year), given that low's is not and high's is.
long long first_after(int year, long long low, long long high) {
  while (high - low > 1) {
    const long long middle = low + (high - low) / 2;
    std::tm tm{};
    if (convert(middle, &tm) && tm.tm_year > year)
      high = middle;
    else
      low = middle;
  }
  return high;
}

// Every hour of the instants that an offset within kSearchMargin of the
// instant's own puts in its local year, and, when the instant's own is
// within the format's range, any offset of that range; and wherever two of
// them lie on either side of an edge of the year, the year's instant at
// that edge. (An offset outside the range would take the search years
// away from the year.)
bool search_finds_daylight(const std::tm& now) {
  const long long y = now.tm_year + 1900LL;
  const long long own = now.tm_gmtoff;
  long long least = own - kSearchMargin;
  long long most = own + kSearchMargin;
  if (own >= kLeastOffset && own <= kMostOffset) {
    least = std::min(least, kLeastOffset);
    most = std::max(most, kMostOffset);
  }
  const long long from = utc_year_start(y) - most;
  const long long to = utc_year_start(y + 1) - least;
  const int year = now.tm_year;
  bool have_previous = false;
  long long previous = 0;
  int previous_year = 0;
  for (long long t = from; t <= to; t += kHour) {
    std::tm tm{};
    if (!convert(t, &tm)) {
      have_previous = false;
      continue;
    }
    if (tm.tm_year == year && tm.tm_isdst > 0)
      return true;
    if (have_previous && previous_year < year && tm.tm_year >= year &&
        daylight_of(first_after(year - 1, previous, t), year))
      return true;
    if (have_previous && previous_year <= year && tm.tm_year > year &&
        daylight_of(first_after(year, previous, t) - 1, year))
      return true;
    have_previous = true;
    previous = t;
    previous_year = tm.tm_year;
  }
  return false;
}

// Whether the local year of `now`, an instant of standard time, holds
// daylight time.
bool year_has_daylight(long long instant, const std::tm& now) {
  unsigned char buffer[kZoneFileCapacity];
  const ZoneData zone = read_current_zone(buffer);
  Verdict verdict = Verdict::kOpen;
  ZoneType type;
  if (zone.kind == ZoneData::kFile)
    verdict = walk_file(zone.file, instant, now);
  else if (zone.kind == ZoneData::kRule &&
           read_plain_rule(zone.rule_text, &type) && agrees(now, type))
    verdict = Verdict::kNoDaylight;
  if (verdict != Verdict::kOpen)
    return verdict == Verdict::kDaylight;
  return probes_find_daylight(now) || search_finds_daylight(now);
}

}  // namespace

DWORD zone_information_at(long long instant, const std::tm& now,
                          TIME_ZONE_INFORMATION* info) {
  std::memset(info, 0, sizeof *info);
  if (now.tm_isdst > 0) {
    copy_zone_name(now.tm_zone, info->DaylightName);
    return TIME_ZONE_ID_DAYLIGHT;
  }
  if (!year_has_daylight(instant, now))
    return TIME_ZONE_ID_UNKNOWN;
  copy_zone_name(now.tm_zone, info->StandardName);
  return TIME_ZONE_ID_STANDARD;
}
