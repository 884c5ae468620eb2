// The zone's year on the C library: whether the local year of an instant
// holds daylight-saving time, and the names of its two states. See
// zone_information_at in platform.h.

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <sys/auxv.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/platform.h"

namespace {

constexpr long long kDay = 86400;

// The finest step of the search that settles a year the samples cannot: any
// daylight period at least this long has an instant on its grid.
constexpr long long kSearchStep = 3600;

// Days from 1970-01-01 to the given proleptic Gregorian date.
long long days_from_civil(long long year, unsigned month, unsigned day) {
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const unsigned year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year =
      (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<long long>(day_of_era) - 719468;
}

// Copies a zone abbreviation (UTF-8 from the C library) into a 32-unit name
// field as UTF-16. The field's size is the record's; a longer abbreviation
// keeps its first 31 units, never half a surrogate pair.
void copy_zone_name(const char* name, WCHAR (&out)[32]) {
  std::memset(out, 0, sizeof out);
  if (name == nullptr)
    return;
  const std::string_view text(name);
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    unsigned length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1F
                    : length == 3 ? lead & 0x0F
                                  : lead & 0x07;
    bool valid = lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4);
    for (unsigned k = 1; valid && k < length; ++k) {
      const unsigned char next =
          i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    if (valid && ((length == 3 &&
                   (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
                  (length == 4 && (code < 0x10000 || code > 0x10FFFF))))
      valid = false;
    if (!valid) {
      code = 0xFFFD;
      length = 1;
    }
    i += length;
    const std::size_t needed = code >= 0x10000 ? 2 : 1;
    if (units + needed > 31)
      break;
    if (needed == 2) {
      out[units++] = static_cast<WCHAR>(0xD800 + ((code - 0x10000) >> 10));
      out[units++] = static_cast<WCHAR>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out[units++] = static_cast<WCHAR>(code);
    }
  }
}

// The states the local year has shown so far, with the first instant seen
// of each. Instants of other local years are not counted.
struct ZoneYear {
  int year = 0;  // as tm_year
  bool now_daylight = false;
  std::tm standard{};
  std::tm daylight{};
  bool have_standard = false;
  bool have_daylight = false;

  void note(const std::tm& tm) {
    if (tm.tm_year != year)
      return;
    if (tm.tm_isdst > 0 && !have_daylight) {
      daylight = tm;
      have_daylight = true;
    } else if (tm.tm_isdst <= 0 && !have_standard) {
      standard = tm;
      have_standard = true;
    }
  }
  // Whether the other state than the instant's own has been seen: nothing
  // that is still unknown could change the answer or its names.
  bool settled() const {
    return now_daylight ? have_standard : have_daylight;
  }
};

// Converts `instant` and counts it for the year; false when the C library
// cannot convert it.
bool sample(std::time_t instant, ZoneYear* year, std::tm* out) {
  if (localtime_r(&instant, out) == nullptr)
    return false;
  year->note(*out);
  return true;
}

std::time_t utc_midnight(long long year, unsigned month, unsigned day) {
  return static_cast<std::time_t>(days_from_civil(year, month, day) * kDay);
}

// Whether a TZ rule text, [rule, end), has a daylight part: "std offset"
// and then anything. A text that is not a rule at all (the C library reads
// such a text as UTC) has none.
bool rule_has_daylight_part(const char* rule, const char* end) {
  const char* p = rule;
  if (p != end && *p == '<') {
    while (p != end && *p != '>')
      ++p;
    if (p == end)
      return false;
    ++p;
  } else {
    while (p != end && ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')))
      ++p;
  }
  if (p == rule)
    return false;
  if (p != end && (*p == '+' || *p == '-'))
    ++p;
  if (p == end || *p < '0' || *p > '9')
    return false;
  while (p != end && ((*p >= '0' && *p <= '9') || *p == ':'))
    ++p;
  return p != end;
}

enum class FileRead { kRead, kMissing, kUnusable };

// Reads the whole of a file into `buffer`: kMissing when it cannot be
// opened (the C library could not open it either), kUnusable when it
// cannot be read or does not fit. (Every zone file of the database is
// under 20 KiB.) The three calls go through syscall(): the dynamic linker
// binds one function then, not three, a third of the cost.
FileRead read_file(const char* path, unsigned char* buffer,
                   std::size_t capacity, std::size_t* size) {
  const long fd = syscall(SYS_openat, AT_FDCWD, path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return FileRead::kMissing;
  std::size_t got = 0;
  bool ok = true;
  for (;;) {
    if (got == capacity) {
      unsigned char extra;
      ok = syscall(SYS_read, fd, &extra, 1) == 0;
      break;
    }
    const long n = syscall(SYS_read, fd, buffer + got, capacity - got);
    if (n < 0)
      ok = false;
    if (n <= 0)
      break;
    got += static_cast<std::size_t>(n);
  }
  syscall(SYS_close, fd);
  *size = got;
  return ok ? FileRead::kRead : FileRead::kUnusable;
}

long long big_endian(const unsigned char* p, int bytes) {
  if (bytes == 4) {
    std::uint32_t value;
    std::memcpy(&value, p, 4);
    return static_cast<std::int32_t>(__builtin_bswap32(value));
  }
  std::uint64_t value;
  std::memcpy(&value, p, 8);
  return static_cast<long long>(__builtin_bswap64(value));
}

enum class Proof { kNoDaylightTime, kOpen };

// Whether a zone file (TZif) shows no daylight type in [from, to]: the type
// in force at `from` (before the first transition the C library takes the
// first standard type), the types of the transitions up to `to`, and past
// the last transition the file's closing rule (or, without one, the last
// type). Anything unexpected leaves it open.
Proof zone_file_proof(const unsigned char* data, std::size_t size,
                      long long from, long long to) {
  constexpr std::size_t kHeader = 44;
  if (size < kHeader || std::memcmp(data, "TZif", 4) != 0)
    return Proof::kOpen;
  auto count = [&](std::size_t header, int field) {
    return static_cast<std::size_t>(
        big_endian(data + header + 20 + 4 * field, 4) & 0xFFFFFFFF);
  };
  // Counts: isut, isstd, leap, time, type, char.
  std::size_t header = 0;
  int time_bytes = 4;
  if (data[4] != '\0') {
    const std::size_t v1 = count(0, 3) * 5 + count(0, 4) * 6 + count(0, 5) +
                           count(0, 2) * 8 + count(0, 1) + count(0, 0);
    header = kHeader + v1;
    time_bytes = 8;
    if (size < header + kHeader || std::memcmp(data + header, "TZif", 4) != 0)
      return Proof::kOpen;
  }
  const std::size_t times = count(header, 3);
  const std::size_t types = count(header, 4);
  const std::size_t body = header + kHeader;
  const std::size_t type_table = body + times * (time_bytes + 1);
  const std::size_t end = type_table + types * 6 + count(header, 5) +
                          count(header, 2) * (time_bytes + 4) +
                          count(header, 1) + count(header, 0);
  if (types == 0 || end > size)
    return Proof::kOpen;
  auto transition = [&](std::size_t i) {
    return big_endian(data + body + i * time_bytes, time_bytes);
  };
  auto daylight_type = [&](std::size_t type) {
    return type >= types || data[type_table + type * 6 + 4] != 0;
  };
  auto type_of = [&](std::size_t i) {
    return static_cast<std::size_t>(data[body + times * time_bytes + i]);
  };
  bool has_standard_type = false;
  for (std::size_t type = 0; type < types; ++type)
    has_standard_type = has_standard_type || !daylight_type(type);
  if (times == 0)
    return has_standard_type ? Proof::kNoDaylightTime : Proof::kOpen;
  // The first transition after `from`.
  std::size_t low = 0;
  std::size_t high = times;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (transition(middle) <= from)
      low = middle + 1;
    else
      high = middle;
  }
  if (low > 0 ? daylight_type(type_of(low - 1)) : !has_standard_type)
    return Proof::kOpen;
  for (std::size_t i = low; i < times && transition(i) <= to; ++i)
    if (daylight_type(type_of(i)))
      return Proof::kOpen;
  if (transition(times - 1) > to || time_bytes == 4)
    return Proof::kNoDaylightTime;
  // The closing rule: "\n" rule "\n" after the data.
  if (size < end + 2 || data[end] != '\n' || data[size - 1] != '\n')
    return Proof::kOpen;
  for (std::size_t i = end + 1; i < size - 1; ++i)
    if (data[i] == '\0' || data[i] == '\n')
      return Proof::kOpen;
  const char* rule = reinterpret_cast<const char*>(data + end + 1);
  return rule_has_daylight_part(rule, rule + (size - 1 - (end + 1)))
             ? Proof::kOpen
             : Proof::kNoDaylightTime;
}

// Plain loops rather than the C library's string calls, which this file
// would be the first to call: binding each costs more than the proof.
std::size_t length_of(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0')
    ++length;
  return length;
}

bool starts_with(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix)
    if (*text != *prefix)
      return false;
  return true;
}

bool contains(const char* text, const char* part) {
  for (; *text != '\0'; ++text)
    if (starts_with(text, part))
      return true;
  return false;
}

// Appends `text` to the path in `out` at `*length`; false when it does not
// fit with its terminator.
bool append(const char* text, char* out, std::size_t capacity,
            std::size_t* length) {
  for (; *text != '\0'; ++text) {
    if (*length + 1 >= capacity)
      return false;
    out[(*length)++] = *text;
  }
  out[*length] = '\0';
  return true;
}

// Whether the zone's own data prove that nothing in [from, to] is daylight
// time. The zone is found as glibc finds it (time/tzset.c, time/tzfile.c):
// TZ unset is /etc/localtime; an empty TZ is the file "Universal"; a leading
// ':' is dropped; a name not starting with '/' lies under TZDIR, else
// /usr/share/zoneinfo; a TZ that names no readable file is a rule. A
// set-user-ID program reads only files under the zone folder that way: any
// other path is left open rather than asked about.
bool zone_proves_no_daylight_time(long long from, long long to) {
#ifdef __GLIBC__
  const char* tz = std::getenv("TZ");
  if (tz != nullptr && *tz == '\0')
    tz = "Universal";
  if (tz != nullptr && *tz == ':')
    ++tz;
  const char* name = tz == nullptr ? "/etc/localtime" : tz;
  char path[4096];
  std::size_t length = 0;
  path[0] = '\0';
  if (contains(name, "../") && getauxval(AT_SECURE) != 0)
    return false;
  if (*name != '/') {
    const char* directory = std::getenv("TZDIR");
    if (directory == nullptr || *directory == '\0')
      directory = "/usr/share/zoneinfo";
    if (!append(directory, path, sizeof path, &length) ||
        !append("/", path, sizeof path, &length))
      return false;
  } else if (tz != nullptr) {
    if (!starts_with(name, "/usr/share/zoneinfo/") && getauxval(AT_SECURE) != 0)
      return false;
  }
  if (*name == '\0' || !append(name, path, sizeof path, &length))
    return false;
  unsigned char data[1 << 16];
  std::size_t size = 0;
  const FileRead read = read_file(path, data, sizeof data, &size);
  if (read == FileRead::kUnusable)
    return false;
  if (read == FileRead::kRead)
    return zone_file_proof(data, size, from, to) == Proof::kNoDaylightTime;
  // No file: the C library reads TZ as a rule (an unset TZ without
  // /etc/localtime is UTC).
  return tz == nullptr || !rule_has_daylight_part(tz, tz + length_of(tz));
#else
  (void)from;
  (void)to;
  return false;
#endif
}

// The first instant in [low, high] whose local year is at least `year`
// (tm_year), given that `low`'s is before it and `high`'s is not.
std::time_t first_instant_of(int year, std::time_t low, std::time_t high) {
  while (high - low > 1) {
    const std::time_t middle = low + (high - low) / 2;
    std::tm tm{};
    if (localtime_r(&middle, &tm) != nullptr && tm.tm_year >= year)
      high = middle;
    else
      low = middle;
  }
  return high;
}

// The search for the year the samples left open: the year's first and last
// instants, and every kSearchStep seconds between them, until the missing
// state is seen.
void search_year(long long y, ZoneYear* year) {
  const int tm_year = year->year;
  // No zone is a day or more away from UTC.
  const std::time_t start =
      first_instant_of(tm_year, utc_midnight(y, 1, 1) - 2 * kDay,
                       utc_midnight(y, 1, 1) + 2 * kDay);
  const std::time_t end =
      first_instant_of(tm_year + 1, utc_midnight(y + 1, 1, 1) - 2 * kDay,
                       utc_midnight(y + 1, 1, 1) + 2 * kDay);
  std::tm tm{};
  sample(start, year, &tm);
  sample(end - 1, year, &tm);
  for (std::time_t t = start; t < end && !year->settled(); t += kSearchStep)
    sample(t, year, &tm);
}

}  // namespace

DWORD zone_information_at(const std::tm& now, bool use_zone_data,
                          TIME_ZONE_INFORMATION* info) {
  std::memset(info, 0, sizeof *info);
  ZoneYear year;
  year.year = now.tm_year;
  year.now_daylight = now.tm_isdst > 0;
  year.note(now);
  const long long y = now.tm_year + 1900LL;
  std::tm sampled{};

  // A year whose instant is standard time is first asked of the zone's own
  // data: most such years have no daylight time, and the proof costs less
  // than two samples. Otherwise noon local time (by the instant's own
  // offset, so that any offset keeps them inside the local year) on the
  // first of each month and on the last day of the year, until the other
  // state is seen: nearly every year of the zone database with daylight
  // time settles there. First March and July: one of the two lies in the
  // summer of either hemisphere (the south's lasts into March or April).
  // Only a year still open is searched hour by hour.
  const bool proved_no_daylight =
      use_zone_data && !year.now_daylight &&
      zone_proves_no_daylight_time(utc_midnight(y, 1, 1) - 2 * kDay,
                                   utc_midnight(y + 1, 1, 1) + 2 * kDay);
  const auto local_noon = [&](unsigned month, unsigned day) {
    return utc_midnight(y, month, day) + 12 * 3600 - now.tm_gmtoff;
  };
  constexpr unsigned kProbeMonths[] = {3, 7, 1, 10, 4, 9, 5, 11, 2, 8, 6, 12};
  for (unsigned month : kProbeMonths) {
    if (proved_no_daylight || year.settled())
      break;
    sample(local_noon(month, 1), &year, &sampled);
  }
  if (!proved_no_daylight && !year.settled())
    sample(local_noon(12, 31), &year, &sampled);
  if (!proved_no_daylight && !year.settled())
    search_year(y, &year);

  if (year.have_standard) {
    copy_zone_name(year.standard.tm_zone, info->StandardName);
    info->Bias = static_cast<LONG>(-year.standard.tm_gmtoff / 60);
  }
  if (!year.have_daylight) {
    std::memcpy(info->DaylightName, info->StandardName,
                sizeof info->DaylightName);
    return TIME_ZONE_ID_UNKNOWN;
  }
  copy_zone_name(year.daylight.tm_zone, info->DaylightName);
  if (year.have_standard)
    info->DaylightBias = static_cast<LONG>(
        -(year.daylight.tm_gmtoff - year.standard.tm_gmtoff) / 60);
  else
    info->Bias = static_cast<LONG>(-year.daylight.tm_gmtoff / 60);
  return year.now_daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}
