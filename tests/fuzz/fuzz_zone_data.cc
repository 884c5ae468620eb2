// libFuzzer target: the reader of zone files on any bytes, and the year it
// lets the judgement settle, with the C library as the model. The seeds are
// zone files of the database.
//
// Checked on every input, besides what the sanitizers see (every read
// within the bytes given, no arithmetic that wraps or overflows): every
// part the reader gives lies within the file. Where it takes the file, the
// file is written under a name of its own and TZ names it, so that the C
// library reads it too (a file the reader refuses is not given to the C
// library, which may take any amount of memory for its counts, or crash);
// then for an instant in each of the local years around 1970, 2025 and
// 2038, the judgement gives the C library's state and name, and a year
// judged to have no daylight time has none at noon on the first of any
// month, nor, where the C library reads every transition's type alike (its
// offset, daylight flag and name),
// every offset lies within the format's range and the transitions are
// fewer than the judgement walks, at any transition.
// Every file is kept until the next one exists, so that no two share an
// inode and the C library reads each. A file whose transitions do not
// ascend, which the format forbids, is not given to the C library: its
// answers for one depend on how it searches them.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "platform/calendar.h"
#include "platform/platform.h"
#include "platform/unicode.h"
#include "platform/zone_data/zone_data.h"

namespace {

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

std::string folder;
int files = 0;
std::string last_file;

void remove_folder() {
  if (!last_file.empty())
    unlink(last_file.c_str());
  rmdir(folder.c_str());
}

void set_up() {
  char name[] = "/tmp/tolvex-fuzz-zone-XXXXXX";
  check(mkdtemp(name) != nullptr, "no temporary folder");
  folder = name;
  std::atexit(remove_folder);
}

bool within(const unsigned char* part, std::size_t length,
            const unsigned char* data, std::size_t size) {
  return part >= data && length <= size &&
         static_cast<std::size_t>(part - data) <= size - length;
}

// Whether `instant` converts to daylight time of local year `year`.
bool daylight_of(long long instant, int year) {
  const std::time_t time = static_cast<std::time_t>(instant);
  std::tm tm{};
  return localtime_r(&time, &tm) != nullptr && tm.tm_year == year &&
         tm.tm_isdst > 0;
}

// Whether the C library reads the file's types as the reader does (offset,
// daylight flag and name) at every transition, every type's offset lies within
// the format's range, and the walk takes every span: the files whose every
// listed transition the judgement finds.
bool read_alike(const ZoneFile& file) {
  if (file.times >= kZoneYearMostSpans)
    return false;
  const ZoneOffsets offsets = zone_offsets(file);
  if (offsets.least < -89999 || offsets.most > 93599)
    return false;
  for (std::size_t i = 0; i < file.times; ++i) {
    const std::time_t time = static_cast<std::time_t>(zone_transition(file, i));
    const ZoneType type = zone_type(file, zone_type_index(file, i));
    std::tm tm{};
    if (localtime_r(&time, &tm) == nullptr || tm.tm_gmtoff != type.offset ||
        (tm.tm_isdst > 0) != type.daylight || tm.tm_zone == nullptr ||
        type.name.data() == nullptr || type.name != tm.tm_zone)
      return false;
  }
  return true;
}

void check_year(const ZoneFile& file, long long instant) {
  const std::time_t time = static_cast<std::time_t>(instant);
  std::tm now{};
  if (localtime_r(&time, &now) == nullptr)
    return;
  TIME_ZONE_INFORMATION info;
  const DWORD state = zone_information_at(instant, now, &info);
  char16_t name[32];
  utf8_to_utf16(now.tm_zone, name, 32);
  if (now.tm_isdst > 0) {
    check(state == TIME_ZONE_ID_DAYLIGHT, "daylight time not seen");
    check(std::u16string(info.DaylightName) == name, "not the instant's name");
    return;
  }
  check(state != TIME_ZONE_ID_DAYLIGHT, "daylight time where there is none");
  if (state == TIME_ZONE_ID_STANDARD) {
    check(std::u16string(info.StandardName) == name, "not the instant's name");
    return;
  }
  const long long year = now.tm_year + 1900LL;
  for (unsigned month = 1; month <= 12; ++month)
    check(!daylight_of(
              days_from_civil(year, month, 1) * 86400 + 43200 - now.tm_gmtoff,
              now.tm_year),
          "a year judged without daylight time has it on the 1st of a month");
  if (!read_alike(file))
    return;
  for (std::size_t i = 0; i < file.times; ++i)
    check(!daylight_of(zone_transition(file, i), now.tm_year),
          "a year judged without daylight time has it at a transition");
}

bool transitions_ascend(const ZoneFile& file) {
  for (std::size_t i = 1; i < file.times; ++i)
    if (zone_transition(file, i) <= zone_transition(file, i - 1))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (folder.empty())
    set_up();
  // An exact copy, so that a read one byte past the end is seen.
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = data[i];
  const unsigned char* start = bytes.get();
  ZoneFile file;
  if (!read_zone_file(start, size, &file))
    return 0;
  {
    check(file.types > 0, "a file without types taken");
    check(within(file.transitions, file.times * (file.time_bytes + 1), start,
                 size) &&
              within(file.type_table, file.types * 6, start, size) &&
              within(file.names, file.name_bytes, start, size) &&
              within(file.leap_table, file.leaps * (file.time_bytes + 4), start,
                     size),
          "a part outside the file");
    for (std::size_t i = 0; i < file.times; ++i)
      check(zone_type_index(file, i) < file.types, "a type past the types");
    for (std::size_t type = 0; type < file.types; ++type) {
      const ZoneType record = zone_type(file, type);
      check(
          record.name.empty() ||
              within(reinterpret_cast<const unsigned char*>(record.name.data()),
                     record.name.size(), start, size),
          "a name outside the file");
    }
    ZoneType rule;
    read_plain_rule(file.rule_text, &rule);
    if (!transitions_ascend(file))
      return 0;
  }

  const std::string path = folder + "/" + std::to_string(++files);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  check(fd >= 0, "a zone file cannot be made");
  check(write(fd, data, size) == static_cast<ssize_t>(size),
        "a zone file cannot be written");
  close(fd);
  if (!last_file.empty())
    unlink(last_file.c_str());
  last_file = path;
  // UTC first, so that nothing the C library kept of the file before, such
  // as a rule it read from a footer, carries over into this one.
  check(setenv("TZ", "UTC0", 1) == 0, "TZ cannot be set");
  tzset();
  check(setenv("TZ", (":" + path).c_str(), 1) == 0, "TZ cannot be set");
  tzset();
  for (long long year : {1970, 2025, 2038})
    check_year(file, days_from_civil(year, 6, 15) * 86400);
  return 0;
}
