// libFuzzer target: TZ rule texts read and computed, with the C library as
// the model. The seeds are rule texts, right and wrong, and the closing
// rules of zone files of the database.
//
// The input, up to its first NUL byte (TZ cannot hold one), is a rule text.
// Checked on every input that the reader can compute (tests/unit/
// zone_oracle.h: both ends of every span of one state, and a grid):
//   - as TZ, the states the rule gives the local years 2025 and 1969 (the
//     C library computes every year up to 1970 from 1970's first day) are
//     the C library's;
//   - as the closing rule of Tokyo's zone file (whose last transition was
//     in 1951), the same for 2025.
// TZ is read again after each change (tzset()); the same text as before
// leaves the C library with that text's rule. Every zone file has a name
// of its own and is kept until the next one exists, so that the C library,
// which reads a file again only under a name, or an inode and time, that it
// has not read last, reads each one. TZDIR names an empty folder, so that
// no text is taken for the name of a zone file, and no file "posixrules" is
// found; a text that names a file all the same is left out.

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
#include "zone_oracle.h"

namespace {

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

long long year_start(long long year) {
  return days_from_civil(year, 1, 1) * 86400;
}

void set_tz(const std::string& tz) {
  check(setenv("TZ", tz.c_str(), 1) == 0, "TZ cannot be set");
  tzset();
}

void check_agrees(ZoneData* zone, long long year, long long grid) {
  const std::string difference =
      zone_states_disagree(zone, year_start(year) - 2 * 86400,
                           year_start(year + 1) + 2 * 86400, grid, 2000);
  if (!difference.empty())
    std::fprintf(stderr, "%s\n", difference.c_str());
  check(difference.empty(), "the C library's states differ from the data's");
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

  ZoneData zone;
  // A text that starts with ':', or names a file that exists (a path, or
  // one that climbs out of TZDIR), is a zone file's name to the C library,
  // which the reader of rule texts is never given.
  const std::string path =
      rule.empty() || rule[0] == '/' ? rule : folder + "/no-zones/" + rule;
  if (!rule.empty() && rule[0] != ':' && access(path.c_str(), F_OK) != 0 &&
      read_rule(rule, &zone.rule)) {
    set_tz(rule);
    check_agrees(&zone, 2025, 3 * 3600);
    check_agrees(&zone, 1969, 24 * 3600);
  }

  static const std::vector<unsigned char> without_rule = zone_without_rule();
  std::vector<unsigned char> file = without_rule;
  file.insert(file.end(), rule.begin(), rule.end());
  file.push_back('\n');
  ZoneData file_zone;
  file_zone.is_file = true;
  if (read_zone_file(file.data(), file.size(), &file_zone.file) !=
      ZoneRead::kData)
    return 0;
  const std::string file_path = folder + "/zone-" + std::to_string(++files);
  const int fd = open(file_path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  check(fd >= 0, "a zone file cannot be made");
  check(
      write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size()),
      "a zone file cannot be written");
  close(fd);
  if (!last_file.empty())
    unlink(last_file.c_str());
  last_file = file_path;
  set_tz(":" + file_path);
  check_agrees(&file_zone, 2025, 3 * 3600);
  return 0;
}
