// The reader of a zone's own data: real zone files of the system's
// database read as the C library reads them (every transition's type, at
// its instant); files made by changing each field of a valid one, taken or
// refused as the format says; rule texts that are plainly a name and an
// offset, read as the C library reads them; where the current zone's data
// are found; and that no file, however made, makes the reader read outside
// what it was given.
#include "platform/zone_data/zone_data.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/calendar.h"
#include "temporary_folder.h"
#include "zone_file_parts.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using Bytes = std::vector<unsigned char>;

constexpr long long kDay = 86400;

long long year_start(long long year) {
  return days_from_civil(year, 1, 1) * kDay;
}

Bytes read_zone(const std::string& name) {
  std::ifstream in(std::string(kZoneFolder) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in),
               std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const Bytes& data) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()),
             static_cast<std::streamsize>(data.size()));
}

void set_tz(const std::string& tz) {
  ASSERT_EQ(setenv("TZ", tz.c_str(), 1), 0);
  tzset();
}

// A zone file's bytes and what the reader made of them, which points into
// them. An exact copy, so that the sanitizers see any read past the end.
struct FileZone {
  std::unique_ptr<unsigned char[]> bytes;
  ZoneFile file;
  bool read;
  explicit FileZone(const Bytes& data) : bytes(new unsigned char[data.size()]) {
    std::copy(data.begin(), data.end(), bytes.get());
    read = read_zone_file(bytes.get(), data.size(), &file);
  }
};

// What the C library's conversion of `instant` has that `type` has not:
// empty when they agree on offset, daylight flag and name.
std::string differs(long long instant, const ZoneType& type) {
  const std::time_t time = static_cast<std::time_t>(instant);
  std::tm tm{};
  if (localtime_r(&time, &tm) == nullptr)
    return "the C library cannot convert " + std::to_string(instant);
  const std::string name(type.name);
  if (tm.tm_gmtoff == type.offset && (tm.tm_isdst > 0) == type.daylight &&
      name == tm.tm_zone)
    return "";
  return "at " + std::to_string(instant) + " the reader gives " +
         std::to_string(type.offset) + (type.daylight ? " daylight " : " ") +
         name + ", the C library " + std::to_string(tm.tm_gmtoff) +
         (tm.tm_isdst > 0 ? " daylight " : " ") + tm.tm_zone;
}

TEST(ZoneData, RealZoneFilesAreReadAsTheCLibraryReadsThem) {
  // Both hemispheres, half-hour daylight time (Lord Howe), negative
  // daylight time (Dublin, Casablanca), wartime double summer time
  // (London), none since long ago (Tokyo), leap seconds (right/).
  for (const char* name :
       {"America/New_York", "Australia/Sydney", "Australia/Lord_Howe",
        "Europe/Dublin", "Africa/Casablanca", "Europe/London", "Asia/Tokyo",
        "Asia/Kolkata", "America/Sao_Paulo", "Etc/UTC", "right/Europe/Paris"}) {
    SCOPED_TRACE(name);
    FileZone zone(read_zone(name));
    ASSERT_TRUE(zone.read);
    const ZoneFile& file = zone.file;
    EXPECT_EQ(file.time_bytes, 8u);
    set_tz(std::string(":") + kZoneFolder + "/" + name);
    // Each transition's type at the transition and at the second before the
    // next; for the last, the footer's rule, where it is plainly one type.
    for (std::size_t i = 0; i < file.times; ++i) {
      const ZoneType type = zone_type(file, zone_type_index(file, i));
      ASSERT_EQ(differs(zone_transition(file, i), type), "") << i;
      if (i + 1 < file.times && zone_transition(file, i + 1) < (1LL << 40)) {
        ASSERT_EQ(differs(zone_transition(file, i + 1) - 1, type), "") << i;
      }
    }
    ZoneType rule;
    if (read_plain_rule(file.rule_text, &rule)) {
      EXPECT_EQ(differs(year_start(2100), rule), "");
    }
  }
}

// Standard time AAA at UTC, and daylight time BBB an hour ahead from March
// to May 2025; after that the closing rule.
ZoneFileParts valid_parts() {
  ZoneFileParts parts;
  parts.times = {year_start(2025) + 59 * kDay, year_start(2025) + 120 * kDay};
  parts.indices = {1, 0};
  parts.types = {{0, 0, 0}, {3600, 1, 4}};
  parts.chars = std::string("AAA\0BBB\0", 8);
  parts.standard_flags = {0, 0};
  parts.ut_flags = {0, 0};
  parts.footer = "\nAAA0\n";
  return parts;
}

TEST(ZoneData, FilesAreTakenAsTheFormatSays) {
  struct Case {
    std::string what;
    Bytes data;
    bool taken;
  };
  std::vector<Case> cases;
  const ZoneFileParts valid = valid_parts();
  const Bytes valid_bytes = valid.bytes();
  const std::size_t second = valid.second_header();
  cases.push_back({"valid", valid_bytes, true});
  // Each count of the second header one more and one less than the data:
  // the parts no longer lie where the counts say, or the footer is not
  // where it must be. The first header's counts only place the second.
  const char* const count_names[] = {"UT flags",     "standard flags",
                                     "leap seconds", "transitions",
                                     "types",        "abbreviation bytes"};
  for (int field = 0; field < 6; ++field)
    for (int change : {1, -1}) {
      Bytes data = valid_bytes;
      unsigned char& low = data[second + 20 + 4 * field + 3];
      low = static_cast<unsigned char>(low + change);
      cases.push_back({std::string("count of ") + count_names[field] +
                           (change > 0 ? " + 1" : " - 1"),
                       data, false});
    }
  // Flags for every type or for none.
  for (bool ut : {false, true}) {
    ZoneFileParts parts = valid;
    (ut ? parts.ut_flags : parts.standard_flags).push_back(0);
    cases.push_back(
        {ut ? "more UT flags than types" : "more standard flags than types",
         parts.bytes(), false});
    (ut ? parts.ut_flags : parts.standard_flags).clear();
    cases.push_back(
        {ut ? "no UT flags" : "no standard flags", parts.bytes(), true});
  }
  // The first header's flags too, though its block is not read.
  for (bool ut : {false, true}) {
    ZoneFileParts first = valid;
    (ut ? first.ut_flags : first.standard_flags).pop_back();
    cases.push_back({ut ? "first header: UT flags for one type of two"
                        : "first header: standard flags for one type of two",
                     valid.bytes_after(first), false});
    (ut ? first.ut_flags : first.standard_flags).clear();
    cases.push_back(
        {ut ? "first header: no UT flags" : "first header: no standard flags",
         valid.bytes_after(first), true});
  }
  {
    ZoneFileParts parts = valid;
    parts.indices[1] = 2;
    cases.push_back(
        {"a transition's type past the types", parts.bytes(), false});
    parts.types.push_back({7200, 0, 0});
    parts.standard_flags.push_back(0);
    parts.ut_flags.push_back(0);
    cases.push_back({"a transition's type the last type", parts.bytes(), true});
    ZoneFileParts none = valid;
    none.times.clear();
    none.indices.clear();
    none.types.clear();
    none.standard_flags.clear();
    none.ut_flags.clear();
    cases.push_back({"no types", none.bytes(), false});
  }
  for (unsigned char flag : {1, 2, 255}) {
    ZoneFileParts parts = valid;
    parts.types[0].daylight = flag;
    cases.push_back(
        {"daylight flag " + std::to_string(flag), parts.bytes(), flag <= 1});
  }
  for (unsigned char index : {3, 7, 8, 255}) {
    ZoneFileParts parts = valid;
    parts.types[1].abbreviation = index;
    cases.push_back({"abbreviation index " + std::to_string(index),
                     parts.bytes(), index < 8});
  }
  // Leap seconds: each correction one more or one less than the one before,
  // from zero.
  for (const auto& [corrections, taken] :
       std::vector<std::pair<std::vector<long long>, bool>>{{{1, 2, 1}, true},
                                                            {{-1, -2}, true},
                                                            {{2}, false},
                                                            {{1, 3}, false},
                                                            {{1, 1}, false},
                                                            {{0}, false}}) {
    ZoneFileParts parts = valid;
    for (long long correction : corrections)
      parts.leaps.push_back(
          {year_start(2025) +
               (40 + 40 * static_cast<long long>(parts.leaps.size())) * kDay,
           correction});
    std::string what = "leap corrections";
    for (long long correction : corrections)
      what += " " + std::to_string(correction);
    cases.push_back({what, parts.bytes(), taken});
  }
  // Versions: none reads the first block alone, any other the second.
  for (char version : {'\0', '3', '4', 'x'}) {
    ZoneFileParts parts = valid;
    parts.version = version;
    cases.push_back({std::string("version byte ") +
                         std::to_string(static_cast<int>(version)),
                     parts.bytes(), true});
  }
  // The footer: a newline, then a rule text up to a newline or the end of
  // the file, empty or not, whatever follows.
  const struct {
    std::string_view footer;
    bool taken;
    std::string_view rule;
  } footers[] = {
      {""sv, false, ""sv},
      {"AAA0\n"sv, false, ""sv},
      {"\n"sv, true, ""sv},
      {"\n\n"sv, true, ""sv},
      {"\nAAA0"sv, true, "AAA0"sv},
      {"\nAAA0\nX"sv, true, "AAA0"sv},
      {"\nAAA0\0junk\n"sv, true, "AAA0\0junk"sv},
  };
  for (const auto& footer : footers) {
    ZoneFileParts parts = valid;
    parts.footer = footer.footer;
    SCOPED_TRACE("footer \"" + parts.footer + "\"");
    FileZone zone(parts.bytes());
    EXPECT_EQ(zone.read, footer.taken);
    EXPECT_EQ(zone.file.rule_text, footer.rule);
  }
  {
    Bytes data = valid_bytes;
    data[second] = 'X';
    cases.push_back({"second header without its magic", data, false});
  }
  // Every file cut short: taken once the footer's first newline is in, as a
  // footer without its closing newline.
  const std::size_t footer_start = valid_bytes.size() - valid.footer.size();
  for (std::size_t size = 0; size < valid_bytes.size(); ++size)
    cases.push_back({"cut at " + std::to_string(size),
                     Bytes(valid_bytes.begin(), valid_bytes.begin() + size),
                     size > footer_start});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FileZone(c.data).read, c.taken);
  }
  // What the valid file holds.
  FileZone zone(valid_bytes);
  ASSERT_TRUE(zone.read);
  ASSERT_EQ(zone.file.times, 2u);
  EXPECT_EQ(zone_transition(zone.file, 1), valid.times[1]);
  const ZoneType daylight = zone_type(zone.file, zone_type_index(zone.file, 0));
  EXPECT_EQ(daylight.offset, 3600);
  EXPECT_TRUE(daylight.daylight);
  EXPECT_EQ(daylight.name, "BBB");
  EXPECT_EQ(zone.file.rule_text, "AAA0");
  EXPECT_EQ(zone_offsets(zone.file).least, 0);
  EXPECT_EQ(zone_offsets(zone.file).most, 3600);
  ZoneFileParts leaps = valid;
  leaps.leaps = {{year_start(2025) + 100 * kDay, -1},
                 {year_start(2025) + 200 * kDay, -2}};
  FileZone with_leaps(leaps.bytes());
  ASSERT_TRUE(with_leaps.read);
  EXPECT_EQ(zone_offsets(with_leaps.file).least, -2 - 1);
  EXPECT_EQ(zone_offsets(with_leaps.file).most, 3600 + 2 + 1);
}

// Rule texts that are plainly a name and an offset, and texts that are not;
// where one is, the C library reads the same name and offset.
TEST(ZoneData, PlainRulesAreReadAsTheCLibraryReadsThem) {
  const struct {
    const char* text;
    const char* name;  // nullptr: not plainly a name and an offset
    long long offset;
  } cases[] = {
      {"JST-9", "JST", 9 * 3600},
      {"UTC0", "UTC", 0},
      {"EST5", "EST", -5 * 3600},
      {"EST+5", "EST", -5 * 3600},
      {"<+0530>-5:30", "+0530", 5 * 3600 + 30 * 60},
      {"<-03>3", "-03", -3 * 3600},
      {"ABC-1:02:03", "ABC", 3723},
      {"ABCDEFGHIJ12", "ABCDEFGHIJ", -12 * 3600},
      {"XXX-24:59:59", "XXX", 24 * 3600 + 59 * 60 + 59},
      {"EST5EDT", nullptr, 0},
      {"EST5EDT,M3.2.0,M11.1.0", nullptr, 0},
      {"AB0", nullptr, 0},
      {"<AB>0", nullptr, 0},
      {"EST", nullptr, 0},
      {"EST5:", nullptr, 0},
      {"EST5:60", nullptr, 0},
      {"EST123", nullptr, 0},
      {"EST5 ", nullptr, 0},
      {"<EST5", nullptr, 0},
      {"", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ZoneType type;
    const bool plain = read_plain_rule(c.text, &type);
    ASSERT_EQ(plain, c.name != nullptr);
    if (!plain)
      continue;
    EXPECT_EQ(type.name, c.name);
    EXPECT_EQ(type.offset, c.offset);
    EXPECT_FALSE(type.daylight);
    set_tz(c.text);
    EXPECT_EQ(differs(year_start(2025) + 100 * kDay, type), "");
  }
  unsetenv("TZ");
  tzset();
}

// The reader's bytes stay within the file, whatever its counts claim.
TEST(ZoneData, HostileCountsStayWithinTheFile) {
  const Bytes tokyo = read_zone("Asia/Tokyo");
  // Counts whose sizes wrap around 32 bits: 0x33333334 transitions take
  // 5 * 0x33333334 = 2^32 + 4 bytes; 0x2AAAAAAB types take 2^32 + 2.
  for (const auto& [field, count] :
       std::vector<std::pair<std::size_t, std::uint32_t>>{{32, 0x33333334},
                                                          {36, 0x2AAAAAAB},
                                                          {40, 0xFFFFFFFF},
                                                          {28, 0x20000000},
                                                          {20, 0xFFFFFFFF}}) {
    SCOPED_TRACE(field);
    Bytes data = tokyo;
    for (int i = 0; i < 4; ++i)
      data[field + i] = static_cast<unsigned char>(count >> (24 - 8 * i));
    EXPECT_FALSE(FileZone(data).read);
  }
  // The crafted 109-byte file: a header whose transitions wrap a 32-bit
  // size to 4 bytes, and 65 bytes of anything.
  Bytes crafted(109, 0x41);
  std::copy_n("TZif2", 5, crafted.begin());
  std::fill(crafted.begin() + 5, crafted.begin() + 44, 0);
  crafted[32] = 0x33;
  crafted[33] = 0x33;
  crafted[34] = 0x33;
  crafted[35] = 0x34;
  crafted[39] = 1;
  EXPECT_FALSE(FileZone(crafted).read);
}

// The zone as the C library finds it, from TZ and TZDIR.
class FindsTheZone : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path.empty());
  }
  void TearDown() override {
    unsetenv("TZ");
    unsetenv("TZDIR");
  }
  // Writes a zone file into the folder; returns TZ naming it by its path.
  std::string write(const std::string& name, const Bytes& data) {
    const fs::path path = folder_.path / name;
    write_file(path, data);
    std::string tz(1, ':');
    tz += path.string();
    return tz;
  }
  // What the data found for TZ are: "none"; "rule" and its text; or "file",
  // its count of transitions and its footer.
  std::string found(const std::string& tz) {
    setenv("TZ", tz.c_str(), 1);
    static unsigned char buffer[kZoneFileCapacity];
    const ZoneData zone = read_current_zone(buffer);
    switch (zone.kind) {
      case ZoneData::kNone: return "none";
      case ZoneData::kRule: return "rule " + std::string(zone.rule_text);
      case ZoneData::kFile: break;
    }
    return "file " + std::to_string(zone.file.times) + " " +
           std::string(zone.file.rule_text);
  }
  TemporaryFolder folder_;
};

TEST_F(FindsTheZone, ByNamePathRuleAndTzdir) {
  const std::string tokyo = found("Asia/Tokyo");
  EXPECT_EQ(tokyo.substr(0, 5), "file ");
  EXPECT_EQ(tokyo.substr(tokyo.size() - 6), " JST-9");
  EXPECT_EQ(found(":Asia/Tokyo"), tokyo);
  EXPECT_EQ(found("/usr/share/zoneinfo/Asia/Tokyo"), tokyo);
  EXPECT_EQ(found(""), found("Universal"));
  EXPECT_EQ(found("Universal").substr(0, 5), "file ");
  EXPECT_EQ(found("JST-9"), "rule JST-9");
  EXPECT_EQ(found(":JST-9"), "rule JST-9");
  EXPECT_EQ(found("EST5EDT,M3.2.0,M11.1.0"), "rule EST5EDT,M3.2.0,M11.1.0");
  // A name under TZDIR, which then holds the zones instead.
  write("Tokyo", read_zone("America/New_York"));
  setenv("TZDIR", folder_.path.c_str(), 1);
  EXPECT_EQ(found("Tokyo"), found(":" + (folder_.path / "Tokyo").string()));
  EXPECT_EQ(found("Tokyo").substr(0, 5), "file ");
  // No such file under TZDIR: the name is a rule text.
  EXPECT_EQ(found("Asia/Tokyo"), "rule Asia/Tokyo");
  // A file that is no zone file is no data, not a rule text: the C library
  // may read it in a way of its own.
  ZoneFileParts parts = valid_parts();
  parts.footer = "";
  write("EST5EDT,M3.2.0,M11.1.0", parts.bytes());
  EXPECT_EQ(found("EST5EDT,M3.2.0,M11.1.0"), "none");
  parts.footer = "\n\n";
  write("QQQ5RRR,J1,J2", parts.bytes());
  EXPECT_EQ(found("QQQ5RRR,J1,J2"), "file 2 ");
  // A name through "../", outside a set-user-ID program, is read.
  setenv("TZDIR", (std::string(kZoneFolder) + "/Europe").c_str(), 1);
  EXPECT_EQ(found("../Asia/Tokyo"), tokyo);
  // A path the reader has no room for is not read.
  EXPECT_EQ(found(":" + std::string(4096, '/') + "usr/share/zoneinfo/UTC"),
            "none");
  setenv("TZDIR", (std::string(4090, '/') + "usr/share/zoneinfo").c_str(), 1);
  EXPECT_EQ(found("UTC"), "none");
}

TEST_F(FindsTheZone, ReadsRegularFilesAloneAndNeverWaits) {
  // Should a read wait after all, the alarm ends the test, which fails.
  alarm(60);
  const Bytes tokyo = read_zone("Asia/Tokyo");
  const fs::path fifo = folder_.path / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string tz = ":" + fifo.string();
  // A FIFO without a writer: a plain open would wait for one.
  EXPECT_EQ(found(tz), "none");
  // Fed with a zone file, and still open for writing: a read to its end
  // would wait for ever.
  const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, tokyo.data(), tokyo.size()),
            static_cast<ssize_t>(tokyo.size()));
  EXPECT_EQ(found(tz), "none");
  close(writer);
  // Another, fed and closed: its bytes and their end can be read, but it is
  // not a regular file, whose bytes stay the same from one read to the next.
  const fs::path closed_fifo = folder_.path / "closed-fifo";
  ASSERT_EQ(mkfifo(closed_fifo.c_str(), 0600), 0);
  // A reader of the test's own keeps the bytes in the FIFO.
  const int reader =
      open(closed_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int closed_writer = open(closed_fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(closed_writer, 0);
  ASSERT_EQ(::write(closed_writer, tokyo.data(), tokyo.size()),
            static_cast<ssize_t>(tokyo.size()));
  close(closed_writer);
  EXPECT_EQ(found(":" + closed_fifo.string()), "none");
  close(reader);
  // A folder and a device.
  EXPECT_EQ(found(":" + folder_.path.string()), "none");
  EXPECT_EQ(found(":/dev/null"), "none");
  alarm(0);
  // The same bytes in a regular file are read.
  EXPECT_EQ(found(write("tokyo", tokyo)), found("Asia/Tokyo"));
}

TEST_F(FindsTheZone, AFileLargerThanTheBufferIsNotRead) {
  // A version 1 file is read with anything after its data, until the whole
  // no longer fits the reader's buffer.
  ZoneFileParts parts = valid_parts();
  parts.version = '\0';
  Bytes data = parts.bytes();
  const std::size_t data_size = data.size();
  data.resize(kZoneFileCapacity, 0);
  EXPECT_EQ(found(write("fits", data)), "file 2 ");
  data.resize(kZoneFileCapacity + 1, 0);
  EXPECT_EQ(found(write("too-large", data)), "none");
  data.resize(data_size);
  EXPECT_EQ(found(write("plain", data)), "file 2 ");
}

}  // namespace
