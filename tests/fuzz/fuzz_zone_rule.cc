// libFuzzer target: the judgement of TZ rule texts, with the C library as
// the model. The seeds are rule texts, right and wrong, and the closing
// rules of zone files of the database.
//
// The input, up to its first NUL byte (TZ cannot hold one), is a rule text.
// Checked on every input that the judgement proves free of daylight time
// (and only then, so that the model's cost stays small):
//   - as TZ, the C library finds no daylight time at any hour of the local
//     year 2025;
//   - as the closing rule of Tokyo's zone file (whose last transition was
//     in 1951), the same, when the file proves the year free of daylight
//     time.
// TZ is read again after each change (tzset()), and every zone file has a
// name of its own and is kept until the next one exists, so that the C
// library, which reads a file again only under a name, or an inode and
// time, that it has not read last, reads each one. TZDIR names an empty folder,
// so that no text is taken for the name of a zone file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/calendar.h"
#include "platform/zone_data/zone_data.h"

namespace {

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// The local year 2025, with two days to spare on either side.
const long long kFrom = days_from_civil(2025, 1, 1) * 86400 - 2 * 86400;
const long long kTo = days_from_civil(2026, 1, 1) * 86400 + 2 * 86400;

bool c_library_finds_daylight_time(const std::string& tz) {
  check(setenv("TZ", tz.c_str(), 1) == 0, "TZ cannot be set");
  tzset();
  for (long long t = kFrom; t <= kTo; t += 3600) {
    const std::time_t instant = static_cast<std::time_t>(t);
    std::tm tm{};
    if (localtime_r(&instant, &tm) != nullptr && tm.tm_isdst > 0)
      return true;
  }
  return false;
}

// Tokyo's zone file, whose last transition was in 1951 (to standard time),
// without its closing rule: the file up to and with the newline before it.
std::vector<unsigned char> zone_without_rule() {
  std::vector<unsigned char> file;
  const int fd = open("/usr/share/zoneinfo/Asia/Tokyo", O_RDONLY | O_CLOEXEC);
  check(fd >= 0, "no zone file Asia/Tokyo");
  unsigned char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0)
    file.insert(file.end(), buffer, buffer + n);
  close(fd);
  const std::string rule = "JST-9\n";
  check(file.size() > rule.size() &&
            std::string(file.end() - static_cast<long>(rule.size()),
                        file.end()) == rule,
        "Asia/Tokyo does not close with JST-9");
  file.resize(file.size() - rule.size());
  return file;
}

std::string folder;
int files = 0;
// The last zone file the C library read: kept until the next one exists,
// so that the next one's inode differs from it.
std::string last_file;

void remove_folder() {
  if (!last_file.empty())
    unlink(last_file.c_str());
  rmdir((folder + "/no-zones").c_str());
  rmdir(folder.c_str());
}

void set_up() {
  char name[] = "/tmp/tolvex-fuzz-rule-XXXXXX";
  check(mkdtemp(name) != nullptr, "no temporary folder");
  folder = name;
  const std::string no_zones = folder + "/no-zones";
  check(mkdir(no_zones.c_str(), 0700) == 0, "no empty zone folder");
  check(setenv("TZDIR", no_zones.c_str(), 1) == 0, "TZDIR cannot be set");
  std::atexit(remove_folder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (folder.empty())
    set_up();
  std::size_t length = 0;
  while (length < size && data[length] != 0)
    ++length;
  const std::string rule(reinterpret_cast<const char*>(data), length);

  if (rule_proves_no_daylight_time(rule))
    check(!c_library_finds_daylight_time(rule),
          "a rule text proved free of daylight time has daylight time");

  static const std::vector<unsigned char> without_rule = zone_without_rule();
  std::vector<unsigned char> file = without_rule;
  file.insert(file.end(), rule.begin(), rule.end());
  file.push_back('\n');
  if (!zone_file_proves_no_daylight_time(file.data(), file.size(), kFrom, kTo))
    return 0;
  const std::string path = folder + "/zone-" + std::to_string(++files);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  check(fd >= 0, "a zone file cannot be made");
  check(
      write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size()),
      "a zone file cannot be written");
  close(fd);
  if (!last_file.empty())
    unlink(last_file.c_str());
  last_file = path;
  check(!c_library_finds_daylight_time(":" + path),
        "a zone file proved free of daylight time has daylight time");
  return 0;
}
