// The reader of a zone's own data, with the C library as the oracle: the
// states it gives real zone files of the system's database, files made by
// changing each field of a valid one (taken or refused as the C library
// takes them), and rule texts of every form; and that no file, however
// made, makes it read outside what it was given.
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
#include "zone_oracle.h"

namespace {

namespace fs = std::filesystem;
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

// TZDIR set for as long as it lives, and unset after, however the test
// ends.
struct ScopedTzdir {
  explicit ScopedTzdir(const fs::path& folder) {
    setenv("TZDIR", folder.c_str(), 1);
  }
  ~ScopedTzdir() {
    unsetenv("TZDIR");
    unsetenv("TZ");
    tzset();
  }
  ScopedTzdir(const ScopedTzdir&) = delete;
  ScopedTzdir& operator=(const ScopedTzdir&) = delete;
};

void set_tz(const std::string& tz) {
  ASSERT_EQ(setenv("TZ", tz.c_str(), 1), 0);
  tzset();
}

// A zone file's bytes and the data read from them, which point into them.
// An exact copy, so that the sanitizers see any read past the end.
struct FileZone {
  std::unique_ptr<unsigned char[]> bytes;
  ZoneData zone;
  ZoneRead read;
  explicit FileZone(const Bytes& data)
      : bytes(new unsigned char[data.size() + 1]) {
    std::copy(data.begin(), data.end(), bytes.get());
    zone.is_file = true;
    read = read_zone_file(bytes.get(), data.size(), &zone.file);
  }
};

TEST(ZoneData, RealZoneFilesGiveTheCLibrarysStates) {
  // Both hemispheres, half-hour daylight time (Lord Howe), negative
  // daylight time (Dublin, Casablanca), wartime double summer time
  // (London), none since long ago (Tokyo), a zone file's closing rule far
  // past its transitions.
  for (const char* name :
       {"America/New_York", "Australia/Sydney", "Australia/Lord_Howe",
        "Europe/Dublin", "Africa/Casablanca", "Europe/London", "Asia/Tokyo",
        "Asia/Kolkata", "America/Sao_Paulo", "Etc/UTC"}) {
    SCOPED_TRACE(name);
    FileZone file(read_zone(name));
    ASSERT_EQ(file.read, ZoneRead::kData);
    set_tz(std::string(":") + kZoneFolder + "/" + name);
    EXPECT_EQ(zone_states_disagree(&file.zone, year_start(1900),
                                   year_start(2040), kDay),
              "");
    EXPECT_EQ(zone_states_disagree(&file.zone, year_start(2099),
                                   year_start(2102), 3600),
              "");
  }
}

// A version 2 zone file, its parts given one by one so that a test can
// change any of them; the counts are those of the parts, unless a test
// changes the bytes after.
struct ZoneFileParts {
  char version = '2';
  std::vector<long long> times;
  Bytes indices;
  struct Type {
    long long offset;
    unsigned char daylight, abbreviation;
  };
  std::vector<Type> types;
  std::string chars;
  std::vector<std::pair<long long, long long>> leaps;
  Bytes standard_flags, ut_flags;
  std::string footer;  // what follows the second block

  void put(Bytes* out, std::uint64_t value, int bytes) const {
    for (int i = bytes - 1; i >= 0; --i)
      out->push_back(static_cast<unsigned char>(value >> (8 * i)));
  }
  void block(Bytes* out, int time_bytes) const {
    out->insert(out->end(), {'T', 'Z', 'i', 'f'});
    out->push_back(static_cast<unsigned char>(version));
    out->insert(out->end(), 15, 0);
    for (std::size_t count :
         {ut_flags.size(), standard_flags.size(), leaps.size(), times.size(),
          types.size(), chars.size()})
      put(out, count, 4);
    for (long long time : times)
      put(out, static_cast<std::uint64_t>(time), time_bytes);
    out->insert(out->end(), indices.begin(), indices.end());
    for (const Type& type : types) {
      put(out, static_cast<std::uint64_t>(type.offset), 4);
      out->push_back(type.daylight);
      out->push_back(type.abbreviation);
    }
    out->insert(out->end(), chars.begin(), chars.end());
    for (const auto& [time, correction] : leaps) {
      put(out, static_cast<std::uint64_t>(time), time_bytes);
      put(out, static_cast<std::uint64_t>(correction), 4);
    }
    out->insert(out->end(), standard_flags.begin(), standard_flags.end());
    out->insert(out->end(), ut_flags.begin(), ut_flags.end());
  }
  Bytes bytes() const {
    Bytes out;
    block(&out, 4);
    if (version == '\0')
      return out;
    block(&out, 8);
    out.insert(out.end(), footer.begin(), footer.end());
    return out;
  }
  // Where the second header starts.
  std::size_t second_header() const {
    ZoneFileParts first = *this;
    first.version = '\0';
    return first.bytes().size();
  }
};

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

// A name for TZ that no earlier case had, and that the C library reads as a
// rule with daylight time from 10 April to 19 July, where a file of that
// name is refused: letters alone, then the rest of the rule.
std::string fresh_rule_name() {
  static int count = 0;
  std::string letters;
  for (int n = count++, i = 0; i < 4; ++i, n /= 26)
    letters += static_cast<char>('A' + n % 26);
  return "Q" + letters + "3RRR,J100,J200";
}

TEST(ZoneData, FilesAreTakenWhereTheCLibraryTakesThem) {
  TemporaryFolder folder;
  ASSERT_FALSE(folder.path.empty());
  // The files lie under TZDIR, named by a rule: a file the C library
  // refuses leaves it that rule. No file "posixrules" is there.
  const ScopedTzdir tzdir(folder.path);
  struct Case {
    std::string what;
    Bytes data;
    int expected;  // a ZoneRead, or -1 where the C library alone decides
  };
  std::vector<Case> cases;
  const ZoneFileParts valid = valid_parts();
  const Bytes valid_bytes = valid.bytes();
  const std::size_t second = valid.second_header();
  const int kData = static_cast<int>(ZoneRead::kData);
  const int kRefused = static_cast<int>(ZoneRead::kRefused);
  cases.push_back({"valid", valid_bytes, kData});
  // Each count of either header one more and one less than the data.
  const char* const count_names[] = {"UT flags",     "standard flags",
                                     "leap seconds", "transitions",
                                     "types",        "abbreviation bytes"};
  for (std::size_t header : {std::size_t{0}, second})
    for (int field = 0; field < 6; ++field)
      for (int change : {1, -1}) {
        Bytes data = valid_bytes;
        unsigned char& low = data[header + 20 + 4 * field + 3];
        low = static_cast<unsigned char>(low + change);
        cases.push_back({std::string(header == 0 ? "first" : "second") +
                             " header's count of " + count_names[field] +
                             (change > 0 ? " + 1" : " - 1"),
                         data, -1});
      }
  // More flags than types: refused, though the data block holds them.
  for (bool ut : {false, true}) {
    ZoneFileParts parts = valid;
    (ut ? parts.ut_flags : parts.standard_flags).push_back(0);
    cases.push_back(
        {ut ? "more UT flags than types" : "more standard flags than types",
         parts.bytes(), kRefused});
  }
  // Type indices, daylight flags and abbreviation indices at and past
  // their limits.
  {
    ZoneFileParts parts = valid;
    parts.indices[1] = 2;
    cases.push_back(
        {"a transition's type past the types", parts.bytes(), kRefused});
    parts.types.push_back({7200, 0, 0});
    cases.push_back(
        {"a transition's type the last type", parts.bytes(), kData});
  }
  for (unsigned char flag : {1, 2, 255}) {
    ZoneFileParts parts = valid;
    parts.types[0].daylight = flag;
    cases.push_back({"daylight flag " + std::to_string(flag), parts.bytes(),
                     flag > 1 ? kRefused : kData});
  }
  for (unsigned char index : {3, 7, 8, 9, 255}) {
    ZoneFileParts parts = valid;
    parts.types[1].abbreviation = index;
    cases.push_back({"abbreviation index " + std::to_string(index),
                     parts.bytes(), index > 8 ? kRefused : kData});
  }
  // Versions: none reads the first block alone, any other the second.
  for (char version : {'\0', '3', '4', 'x'}) {
    ZoneFileParts parts = valid;
    parts.version = version;
    cases.push_back({std::string("version byte ") +
                         std::to_string(static_cast<int>(version)),
                     parts.bytes(), kData});
  }
  // The closing rule, in every form: missing, a newline alone, empty,
  // without its first or last newline, with bytes or a NUL after it, with
  // daylight time, and with a daylight part but no rules.
  const struct {
    const char* footer;
    std::size_t size;
    int expected;
  } footers[] = {
      {"", 0, kRefused},
      {"\n", 1, kRefused},
      {"\n\n", 2, kData},
      {"\nAAA0", 5, kData},
      {"AAA0\n", 5, kData},
      {"\nAAA0\nX", 7, kData},
      {"\nAAA0\0junk\n", 11, kData},
      {"\nAAA0BBB,J100/0,J100/0:30\n", 26, kData},
      {"\nAAA0BBB,M1.1.0/-24,J1/1\n", 25, kData},
      {"\nAAA0BBB\n", 9, kData},
  };
  for (const auto& footer : footers) {
    ZoneFileParts parts = valid;
    parts.footer = std::string(footer.footer, footer.size);
    cases.push_back({"closing rule \"" + parts.footer + "\"", parts.bytes(),
                     footer.expected});
  }
  // The second header without its magic; leap seconds, ascending and not.
  {
    Bytes data = valid_bytes;
    data[second] = 'X';
    cases.push_back({"second header without its magic", data, kRefused});
    ZoneFileParts parts = valid;
    parts.leaps = {{year_start(2025) + 100 * kDay, 1},
                   {year_start(2025) + 200 * kDay, 2}};
    cases.push_back({"leap seconds", parts.bytes(), kData});
    std::swap(parts.leaps[0], parts.leaps[1]);
    cases.push_back({"leap seconds out of order", parts.bytes(),
                     static_cast<int>(ZoneRead::kOffsetsOnly)});
  }
  // Every file cut short.
  for (std::size_t size = 0; size < valid_bytes.size(); ++size)
    cases.push_back({"cut at " + std::to_string(size),
                     Bytes(valid_bytes.begin(), valid_bytes.begin() + size),
                     size < valid_bytes.size() - valid.footer.size() + 2
                         ? kRefused
                         : kData});

  int refused = 0;
  int taken = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileZone file(c.data);
    if (c.expected >= 0) {
      EXPECT_EQ(static_cast<int>(file.read), c.expected);
    }
    if (file.read != ZoneRead::kData && file.read != ZoneRead::kRefused)
      continue;
    const std::string name = fresh_rule_name();
    write_file(folder.path / name, c.data);
    set_tz(name);
    ZoneData zone = file.zone;
    if (file.read == ZoneRead::kRefused) {
      ++refused;
      zone = ZoneData();
      ASSERT_TRUE(read_rule(name, &zone.rule));
    } else {
      ++taken;
    }
    EXPECT_EQ(
        zone_states_disagree(&zone, year_start(2024), year_start(2027), 1800),
        "");
  }
  EXPECT_GT(refused, 20);
  EXPECT_GT(taken, 15);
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
    EXPECT_EQ(FileZone(data).read, ZoneRead::kRefused);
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
  EXPECT_EQ(FileZone(crafted).read, ZoneRead::kRefused);
}

// TZ rule texts built from the pieces of the C library's grammar, right and
// wrong: every standard name, offset and what follows it.
std::vector<std::string> generated_rule_texts() {
  const char* const names[] = {"EST",  "est",  "<+0530>", "AB",
                               "<AB>", "<+03", ""};
  const char* const signs[] = {"",   "+",  "-",  "+ ", "-\t",
                               "+-", "-+", "--", " ",  "+x"};
  const char* const rests[] = {"",         ":30",  ":30:15", ": 30",
                               ":-30:+15", ":",    ":30:",   ":30:15:00",
                               ":30:15:",  " :30", ":x"};
  const char* const tails[] = {"",
                               "EDT",
                               "EDT,M3.2.0,M11.1.0",
                               "edt4,J100,J110",
                               "<+0630>,M3.5.0/-2,M10.5.0/-1",
                               ",",
                               ",M3.2.0,M11.1.0",
                               ":",
                               " ",
                               "x"};
  std::vector<std::string> texts;
  for (const char* name : names)
    for (const char* sign : signs)
      for (const char* rest : rests)
        for (const char* tail : tails)
          texts.push_back(std::string(name) + sign + "5" + rest + tail);
  return texts;
}

// Rules whose changes fall where a rule's arithmetic is hardest: periods of
// minutes and seconds, times of change far outside their day, both ways,
// every day form, leap years, years before 1970, offsets past 24 hours,
// and numbers read modulo 2^16.
const char* const kHardRules[] = {
    "STD0DST,J100/0:15,J100/1:45",
    "STD0DST,J100/0:00:00,J100/1:00:01",
    "AAA24BBB0,J1/-22,J1/8",
    "AAA-24BBB0,J365/20,J365/30",
    "AAA3BBB,J365/23:59:59,J1/0",
    "AAA0BBB,M1.1.0/-167,M12.5.6/167",
    "AAA0BBB,0/0,365/23",
    "AAA0BBB,59/0,60/0",
    "AAA0BBB,J59/0,J60/0",
    "AAA0BBB,M2.5.0,M2.5.1",
    "AAA0BBB,M2.4.4/1000,M3.1.1/-1000",
    "AAA30BBB40,M3.2.0,M11.1.0",
    "AAA-99:99:99BBB,M3.2.0,M11.1.0",
    "AAA+-5BBB,M3.2.0/--5,M11.1.0/+-1",
    "AAA5BBB,M-65533.2.0,M 11.+1.0/ 3",
    "AAA5BBB,M3.2.0",
    "AAA5,M3.2.0,M11.1.0",
    "AAA5,",
    "AAA-10BBB,M10.1.0,M4.1.0/3",
    "AAA5BBB,J60/,J300/-",
    "AAA5BBB,J60/-,J300/:",
};

// Rules whose daylight part the C library does not read whole: a second
// rule of change that is no rule, a time of change with nothing after the
// '/', and numbers too long to be read here.
const char* const kUnreadableRules[] = {
    "AAA5BBB,J60/x,J300/-",
    "AAA5BBB,J60,J300/",
    "AAA5BBB,J60,X",
    "AAA5BBB,M13.1.0,J300",
    "AAA5BBB,J366,J300",
    "AAA5BBB,J0,J300",
    "AAA1234567890BBB,J1,J2",
    "AAA5BBB,J1/1234567890,J2",
    "AAA5BBB",
    "AAA5BBB4",
    "AAA5BBB,",
};

TEST(ZoneData, RuleTextsGiveTheCLibrarysStates) {
  TemporaryFolder folder;
  ASSERT_FALSE(folder.path.empty());
  // No zone file is found under a text's name: the C library reads every
  // text as a rule.
  const ScopedTzdir tzdir(folder.path);
  int read = 0;
  for (const char* text : kHardRules) {
    SCOPED_TRACE(text);
    ZoneData zone;
    ASSERT_TRUE(read_rule(text, &zone.rule));
    ++read;
    set_tz(text);
    for (long long year : {1960, 1970, 1971, 2024, 2025, 2100})
      EXPECT_EQ(zone_states_disagree(&zone, year_start(year) - 10 * kDay,
                                     year_start(year + 1) + 10 * kDay, 600),
                "")
          << year;
  }
  EXPECT_GT(read, 0);
  for (const char* text : kUnreadableRules) {
    ZoneData zone;
    EXPECT_FALSE(read_rule(text, &zone.rule)) << text;
  }
  const std::vector<std::string> texts = generated_rule_texts();
  int computed = 0;
  for (const std::string& text : texts) {
    SCOPED_TRACE("\"" + text + "\"");
    ZoneData zone;
    if (!read_rule(text, &zone.rule))
      continue;
    ++computed;
    set_tz(text);
    EXPECT_EQ(zone_states_disagree(&zone, year_start(2025) - 2 * kDay,
                                   year_start(2026) + 2 * kDay, 6 * 3600),
              "");
  }
  // Most texts are read: all but those whose daylight part has no rules.
  EXPECT_GT(computed, static_cast<int>(texts.size()) * 3 / 4);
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
  // What the data found for TZ are: "file" or "rule", and "+ daylight"
  // when an instant of 2025 is daylight time for them; "offsets" or "none"
  // when their states cannot be computed.
  std::string found(const std::string& tz) {
    setenv("TZ", tz.c_str(), 1);
    static unsigned char buffer[kZoneFileCapacity];
    ZoneData zone;
    switch (read_current_zone(buffer, &zone)) {
      case ZoneRead::kNone: return "none";
      case ZoneRead::kOffsetsOnly: return "offsets";
      case ZoneRead::kRefused: return "refused";
      case ZoneRead::kData: break;
    }
    const std::string what = zone.is_file ? "file" : "rule";
    for (long long at = year_start(2025); at < year_start(2026);) {
      const ZoneState state = zone_state_at(&zone, at);
      if (!state.known)
        return what + " unknown";
      if (state.daylight)
        return what + " + daylight";
      at = state.until;
    }
    return what;
  }
  TemporaryFolder folder_;
};

TEST_F(FindsTheZone, ByNamePathRuleAndTzdir) {
  EXPECT_EQ(found("Asia/Tokyo"), "file");
  EXPECT_EQ(found(":Asia/Tokyo"), "file");
  EXPECT_EQ(found("/usr/share/zoneinfo/Asia/Tokyo"), "file");
  EXPECT_EQ(found("America/New_York"), "file + daylight");
  EXPECT_EQ(found(""), "file");  // the file "Universal"
  EXPECT_EQ(found("JST-9"), "rule");
  EXPECT_EQ(found("EST5EDT,M3.2.0,M11.1.0"), "rule + daylight");
  // A name under TZDIR, which then holds the zones instead.
  write("Tokyo", read_zone("America/New_York"));
  setenv("TZDIR", folder_.path.c_str(), 1);
  EXPECT_EQ(found("Tokyo"), "file + daylight");
  // No such file under TZDIR: the C library reads the name as a rule, and
  // it is none: UTC.
  EXPECT_EQ(found("Asia/Tokyo"), "rule");
  // A daylight part without rules: the C library takes them from the file
  // posixrules, or from its own defaults.
  EXPECT_EQ(found("EST5EDT"), "offsets");
  // A rule, after the ':' that TZ may begin with.
  EXPECT_EQ(found(":JST-9"), "rule");
  // A file the C library refuses: TZ is read as a rule instead.
  ZoneFileParts parts = valid_parts();
  parts.footer = "\n";
  write("EST5EDT,M3.2.0,M11.1.0", parts.bytes());
  EXPECT_EQ(found("EST5EDT,M3.2.0,M11.1.0"), "rule + daylight");
  parts.footer = "\n\n";
  write("QQQ5RRR,J1,J2", parts.bytes());
  EXPECT_EQ(found("QQQ5RRR,J1,J2"), "file + daylight");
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
  EXPECT_EQ(found(write("tokyo", tokyo)), "file");
}

TEST_F(FindsTheZone, AFileLargerThanTheBufferIsNotRead) {
  // A version 1 file is read with anything after its data, until the whole
  // no longer fits the reader's buffer.
  ZoneFileParts parts = valid_parts();
  parts.version = '\0';
  Bytes data = parts.bytes();
  const std::size_t data_size = data.size();
  data.resize(kZoneFileCapacity, 0);
  EXPECT_EQ(found(write("fits", data)), "file + daylight");
  data.resize(kZoneFileCapacity + 1, 0);
  EXPECT_EQ(found(write("too-large", data)), "none");
  data.resize(data_size);
  EXPECT_EQ(found(write("plain", data)), "file + daylight");
}

}  // namespace
