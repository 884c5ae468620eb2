// libFuzzer target: the reader of zone files on any bytes, with the C
// library as the model. The seeds are zone files of the database.
//
// Checked on every input, besides what the sanitizers see (every read
// within the bytes given, no arithmetic that wraps or overflows): the
// input is written to a file of a name of its own under TZDIR, a name that
// the C library reads as a rule with daylight time (10 April to 19 July)
// where it refuses the file. Then, where the reader takes the file, the
// states it gives are the C library's; where it refuses it, the rule's are
// (tests/unit/zone_oracle.h: both ends of every span of one state, and a
// grid), in the local years around 1970, 2025 and 2038. Every file is kept
// until the next one exists, so that no two share an inode, and TZ differs
// from one input to the next: the C library reads each file.
//
// A file without types is not given to the C library, which fails on it;
// nor one whose transitions do not ascend (see transitions_ascend), nor
// one whose counts claim more than a megabyte (see claims_too_much).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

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
  check(setenv("TZDIR", folder.c_str(), 1) == 0, "TZDIR cannot be set");
  std::atexit(remove_folder);
}

// Whether the transitions of a file the reader takes ascend, as the format
// asks: the reader takes them to, and the C library's answers for a file
// whose transitions do not depend on the order in which it searches them.
bool transitions_ascend(const ZoneFile& file) {
  long long previous = 0;
  for (std::size_t i = 0; i < file.times; ++i) {
    std::uint64_t value = 0;
    for (std::size_t b = 0; b < file.time_bytes; ++b)
      value = value << 8 | file.transitions[i * file.time_bytes + b];
    if (file.time_bytes == 4)
      value = static_cast<std::uint64_t>(static_cast<long long>(
          static_cast<std::int32_t>(static_cast<std::uint32_t>(value))));
    const long long time = static_cast<long long>(value);
    if (i > 0 && time < previous)
      return false;
    previous = time;
  }
  return true;
}

// Whether a header's counts claim more than a megabyte: the C library
// allocates what a version 1 file's counts claim before it finds the file
// too short, which under AddressSanitizer costs as much memory as it
// claims.
bool claims_too_much(const std::uint8_t* data, std::size_t size) {
  if (size < 44)
    return false;
  std::uint64_t claimed = 0;
  for (int i = 0; i < 6; ++i) {
    std::uint64_t count = 0;
    for (int b = 0; b < 4; ++b)
      count = count << 8 | data[20 + 4 * i + b];
    claimed += count * 16;
  }
  return claimed > (1u << 20);
}

// A name of letters alone for the count `n`, then the rest of a rule.
std::string rule_name(int n) {
  std::string letters = "Q";
  for (int i = 0; i < 6; ++i, n /= 26)
    letters += static_cast<char>('A' + n % 26);
  return letters + "3RRR,J100,J200";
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
  ZoneData zone;
  zone.is_file = true;
  const ZoneRead read = read_zone_file(bytes.get(), size, &zone.file);
  if (read == ZoneRead::kNone || claims_too_much(data, size) ||
      (read == ZoneRead::kData && !transitions_ascend(zone.file)))
    return 0;
  const std::string name = rule_name(++files);
  const std::string path = folder + "/" + name;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  check(fd >= 0, "a zone file cannot be made");
  check(write(fd, data, size) == static_cast<ssize_t>(size),
        "a zone file cannot be written");
  close(fd);
  if (!last_file.empty())
    unlink(last_file.c_str());
  last_file = path;
  check(setenv("TZ", name.c_str(), 1) == 0, "TZ cannot be set");
  tzset();
  if (read == ZoneRead::kRefused) {
    zone = ZoneData();
    check(read_rule(name, &zone.rule), "the name's rule cannot be read");
  } else if (read == ZoneRead::kOffsetsOnly) {
    return 0;
  }
  for (long long year : {1969, 2025, 2038}) {
    const long long reach = zone_largest_offset(zone) + 86400;
    const std::string difference =
        zone_states_disagree(&zone, year_start(year) - reach,
                             year_start(year + 1) + reach, 6 * 3600, 2000);
    if (!difference.empty())
      std::fprintf(stderr, "%s\n", difference.c_str());
    check(difference.empty(), "the C library's states differ from the data's");
  }
  return 0;
}
