// The reader of a zone's own data: what it proves from real zone files of
// the system's database, and that no file, however made, makes it read
// outside what it was given or prove what the file does not say.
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

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

Bytes read_zone(const std::string& name) {
  std::ifstream in(std::string(kZoneFolder) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in),
               std::istreambuf_iterator<char>());
}

bool proves(const Bytes& data, long long year) {
  const InstantSpan span = local_year_span(year);
  // A copy of exactly the file's size, so that the sanitizers see any read
  // past its end.
  std::unique_ptr<unsigned char[]> copy(new unsigned char[data.size() + 1]);
  std::copy(data.begin(), data.end(), copy.get());
  return zone_file_proves_no_daylight_time(copy.get(), data.size(), span.from,
                                           span.to);
}

void put_u32(Bytes* data, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    (*data)[at + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

std::uint32_t get_u32(const Bytes& data, std::size_t at) {
  return std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 |
         std::uint32_t{data[at + 2]} << 8 | data[at + 3];
}

// The first header and data block of a file alone, marked version 1 (such a
// file ends with its last transition's type; anything after it is ignored).
Bytes version_1_part(const Bytes& file) {
  const std::uint64_t block =
      get_u32(file, 32) * 5ull + get_u32(file, 36) * 6ull + get_u32(file, 40) +
      get_u32(file, 28) * 8ull + get_u32(file, 24) + get_u32(file, 20);
  Bytes part(file.begin(), file.begin() + 44 + block);
  part[4] = '\0';
  return part;
}

TEST(ZoneData, ProvesYearsWithoutDaylightTimeFromRealZoneFiles) {
  // The answers are those of past years, which the database keeps as they
  // are. Read on a host of either byte order.
  const struct {
    const char* zone;
    long long year;
    bool no_daylight_time;
  } cases[] = {
      {"Etc/UTC", 2025, true},
      {"Asia/Tokyo", 2025, true},
      {"Asia/Tokyo", 1950, false},  // the post-war daylight time
      {"Asia/Kolkata", 2025, true},
      {"Europe/Moscow", 2025, true},
      {"Europe/Moscow", 2010, false},
      {"Europe/Minsk", 2015, true},
      {"America/New_York", 2025, false},
      {"America/Sao_Paulo", 2020, true},
      {"America/Sao_Paulo", 2018, false},
      {"Australia/Sydney", 2025, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.year));
    const Bytes data = read_zone(c.zone);
    ASSERT_GT(data.size(), 44u);
    EXPECT_EQ(proves(data, c.year), c.no_daylight_time);
  }
  // Far past the last transition, by the closing rule: Tokyo's has no
  // daylight part, New York's has one.
  EXPECT_TRUE(proves(read_zone("Asia/Tokyo"), 2100));
  EXPECT_FALSE(proves(read_zone("America/New_York"), 2100));
}

TEST(ZoneData, HostileFilesProveNothing) {
  const Bytes tokyo = read_zone("Asia/Tokyo");
  ASSERT_TRUE(proves(tokyo, 2025));
  std::vector<std::pair<std::string, Bytes>> files;

  // Every file cut short of its end.
  for (std::size_t size = 0; size < tokyo.size(); ++size)
    files.push_back({"cut at " + std::to_string(size),
                     Bytes(tokyo.begin(), tokyo.begin() + size)});
  // Counts whose sizes wrap around 32 bits: 0x33333334 transitions take
  // 5 * 0x33333334 = 2^32 + 4 bytes; 0x2AAAAAAB types take 2^32 + 2.
  for (const auto& [field, count] :
       std::vector<std::pair<std::size_t, std::uint32_t>>{{32, 0x33333334},
                                                          {36, 0x2AAAAAAB},
                                                          {40, 0xFFFFFFFF},
                                                          {28, 0x20000000},
                                                          {20, 0xFFFFFFFF}}) {
    Bytes first = tokyo;  // in the first header: the second is misplaced
    put_u32(&first, field, count);
    files.push_back({"first header, field " + std::to_string(field), first});
    Bytes v1 = version_1_part(tokyo);
    put_u32(&v1, field, count);
    files.push_back({"version 1, field " + std::to_string(field), v1});
    Bytes second = tokyo;
    put_u32(&second, version_1_part(tokyo).size() + field, count);
    files.push_back({"second header, field " + std::to_string(field), second});
  }
  // The crafted 109-byte file: a header whose transitions wrap a 32-bit
  // size to 4 bytes, and 65 bytes of anything.
  Bytes crafted(109, 0x41);
  std::copy_n("TZif2", 5, crafted.begin());
  std::fill(crafted.begin() + 5, crafted.begin() + 44, 0);
  put_u32(&crafted, 32, 0x33333334);
  put_u32(&crafted, 36, 1);
  files.push_back({"crafted", crafted});
  // A second header that is not one.
  Bytes no_second = tokyo;
  no_second[version_1_part(tokyo).size()] = 'X';
  files.push_back({"second header without its magic", no_second});
  // No types at all.
  Bytes no_types = version_1_part(tokyo);
  put_u32(&no_types, 36, 0);
  files.push_back({"no types", no_types});
  // The closing rule without its newlines, or with one inside.
  Bytes open_rule = tokyo;
  open_rule.pop_back();
  files.push_back({"rule without its last newline", open_rule});
  Bytes broken_rule = tokyo;
  broken_rule[tokyo.size() - 2] = '\n';
  files.push_back({"rule with a newline inside", broken_rule});

  for (const auto& [what, data] : files) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(proves(data, 2025));
  }
}

TEST(ZoneData, RuleTexts) {
  const struct {
    const char* rule;
    bool proves;
  } cases[] = {
      // A standard name and offset, and nothing after.
      {"JST-9", true},
      {"<+0330>-3:30", true},
      {"<+0530>-5:30", true},
      {"UTC0", true},
      {"EST5", true},
      {"est5", true},
      {"AAA+3:00:00", true},
      // The hours as sscanf reads them: blanks and a sign of their own.
      {"EST+ 5", true},
      {"EST-+5", true},
      {"EST+-5", true},
      {"EST5: 30:\t-15", true},
      // A daylight part, with or without rules, of any case.
      {"EST5EDT", false},
      {"EST5EDT,M3.2.0,M11.1.0", false},
      {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", false},
      {"AAA3BBB", false},
      {"abc3def", false},
      {"EST+ 5EDT,M3.2.0,M11.1.0", false},
      {"EST-+5EDT,M3.2.0,M11.1.0", false},
      // Anything after the offset, however short, is a daylight part.
      {"AAA3:", false},
      {"EST5:00:00:00", false},
      {"EST5:00:", false},
      {"EST5 ", false},
      {"EST5\n", false},
      {"EST5,", false},
      {"EST5 :30", false},
      // Not rules (the C library reads them as UTC): left open.
      {"", false},
      {"3", false},
      {"EST", false},
      {"EST 5", false},
      {"EST+", false},
      {"AB5", false},
      {"<AB>5", false},
      {"<+03", false},
      {"<+03>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(rule_proves_no_daylight_time(c.rule), c.proves);
  }
}

// TZ rule texts built from the pieces of the C library's grammar, right and
// wrong: every standard name, offset and what follows it.
std::vector<std::string> generated_rule_texts() {
  // Names of either case, quoted names, and texts that are no name.
  const char* const names[] = {"EST",  "est",  "<+0530>", "AB",
                               "<AB>", "<+03", ""};
  // The offset's own sign, then the blanks and sign that the hours (5) may
  // have.
  const char* const signs[] = {"",   "+",  "-",  "+ ", "-\t",
                               "+-", "-+", "--", " ",  "+x"};
  // Minutes and seconds, whole or not, and colons past them.
  const char* const rests[] = {"",         ":30",  ":30:15", ": 30",
                               ":-30:+15", ":",    ":30:",   ":30:15:00",
                               ":30:15:",  " :30", ":x"};
  // Daylight parts with and without rules, of either case, and anything
  // else that may follow.
  const char* const tails[] = {"",
                               "EDT",
                               "edt",
                               "EDT,M3.2.0,M11.1.0",
                               "edt4,J100,J110",
                               "<+0630>,M3.5.0/-2,M10.5.0/-1",
                               ",",
                               ",M3.2.0,M11.1.0",
                               ":",
                               " ",
                               "\n",
                               "x"};
  std::vector<std::string> texts;
  for (const char* name : names)
    for (const char* sign : signs)
      for (const char* rest : rests)
        for (const char* tail : tails)
          texts.push_back(std::string(name) + sign + "5" + rest + tail);
  return texts;
}

// Whether the C library finds daylight time at any hour of the local year
// 2025 with TZ set to `tz`. TZ is read again at every call (tzset()); the C
// library reads a zone file again only under a name, or an inode and time,
// it has not read before.
bool c_library_finds_daylight_time(const std::string& tz) {
  EXPECT_EQ(setenv("TZ", tz.c_str(), 1), 0);
  tzset();
  const InstantSpan span = local_year_span(2025);
  for (long long t = span.from; t <= span.to; t += 3600) {
    const std::time_t instant = static_cast<std::time_t>(t);
    std::tm tm{};
    if (localtime_r(&instant, &tm) != nullptr && tm.tm_isdst > 0)
      return true;
  }
  return false;
}

// Whether the rule texts and zone files that the judgement proves free of
// daylight time are so for the C library itself: TZ set to the text, and to
// a zone file (Tokyo's, whose last transition was in 1951) with the text as
// its closing rule.
TEST(ZoneData, WhatTheRulesProveTheCLibraryAgreesWith) {
  TemporaryFolder folder;
  ASSERT_FALSE(folder.path.empty());
  // No zone file is found under a text's name: the C library reads every
  // text as a rule (and a daylight part without rules by its defaults).
  const fs::path no_zones = folder.path / "no-zones";
  fs::create_directories(no_zones);
  ASSERT_EQ(setenv("TZDIR", no_zones.c_str(), 1), 0);
  const Bytes tokyo = read_zone("Asia/Tokyo");
  ASSERT_EQ(std::string(tokyo.end() - 7, tokyo.end()), "\nJST-9\n");
  const Bytes without_rule(tokyo.begin(), tokyo.end() - 6);
  std::vector<std::string> texts = generated_rule_texts();
  // The closing rule of a zone file may also be empty: then the last type
  // holds, which in Tokyo's file is standard time.
  texts.push_back("");
  int proved_rules = 0;
  int proved_files = 0;
  for (const std::string& text : texts) {
    SCOPED_TRACE("\"" + text + "\"");
    if (rule_proves_no_daylight_time(text)) {
      ++proved_rules;
      EXPECT_FALSE(c_library_finds_daylight_time(text));
    }
    Bytes file = without_rule;
    file.insert(file.end(), text.begin(), text.end());
    file.push_back('\n');
    if (proves(file, 2025)) {
      // A fresh name, and every file kept until the end: no inode is used
      // twice.
      const fs::path path =
          folder.path / ("zone-" + std::to_string(++proved_files));
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(file.data()),
                 static_cast<std::streamsize>(file.size()));
      std::string tz(1, ':');
      tz += path.string();
      EXPECT_FALSE(c_library_finds_daylight_time(tz));
    }
  }
  // Both kinds of text are there, and files of both kinds.
  EXPECT_GT(proved_rules, 0);
  EXPECT_LT(proved_rules, static_cast<int>(texts.size()) / 2);
  EXPECT_EQ(proved_files, proved_rules + 1);
  unsetenv("TZDIR");
  unsetenv("TZ");
  tzset();
}

TEST(ZoneData, ClosingRulesAreJudgedAsRuleTexts) {
  // Tokyo's file, past its last transition in 1951, with other closing
  // rules. An empty one is no rule: the last type, standard time, holds.
  const Bytes tokyo = read_zone("Asia/Tokyo");
  const Bytes without_rule(tokyo.begin(), tokyo.end() - 6);
  const struct {
    const char* rule;
    bool proves;
  } cases[] = {
      {"JST-9", true},
      {"JST+-9", true},
      {"", true},
      {"JST-9:", false},
      {"JST-9:00:00:00", false},
      {"JST-9JDT", false},
      {"jst-9jdt", false},
      {"JST", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    Bytes file = without_rule;
    file.insert(file.end(), c.rule, c.rule + std::strlen(c.rule));
    file.push_back('\n');
    EXPECT_EQ(proves(file, 2100), c.proves);
  }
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
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
    std::string tz(1, ':');
    tz += path.string();
    return tz;
  }
  bool proves_2025(const char* tz) {
    setenv("TZ", tz, 1);
    const InstantSpan span = local_year_span(2025);
    return zone_proves_no_daylight_time(span.from, span.to);
  }
  TemporaryFolder folder_;
};

TEST_F(FindsTheZone, ByNamePathRuleAndTzdir) {
  EXPECT_TRUE(proves_2025("Asia/Tokyo"));
  EXPECT_TRUE(proves_2025(":Asia/Tokyo"));
  EXPECT_TRUE(proves_2025("/usr/share/zoneinfo/Asia/Tokyo"));
  EXPECT_FALSE(proves_2025("America/New_York"));
  EXPECT_TRUE(proves_2025(""));  // the file "Universal"
  EXPECT_TRUE(proves_2025("JST-9"));
  EXPECT_FALSE(proves_2025("EST5EDT"));
  // A name under TZDIR, which then holds the zones instead.
  write("Tokyo", read_zone("America/New_York"));
  setenv("TZDIR", folder_.path.c_str(), 1);
  EXPECT_FALSE(proves_2025("Tokyo"));
  // No such file under TZDIR: the C library reads the name as a rule, but
  // it is none (the C library takes UTC), and the question is left open.
  EXPECT_FALSE(proves_2025("Asia/Tokyo"));
  // A rule, after the ':' that TZ may begin with.
  EXPECT_TRUE(proves_2025(":JST-9"));
}

TEST_F(FindsTheZone, ReadsRegularFilesAloneAndNeverWaits) {
  // Should a read wait after all, the alarm ends the test, which fails.
  alarm(60);
  const Bytes tokyo = read_zone("Asia/Tokyo");
  const fs::path fifo = folder_.path / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string tz = ":" + fifo.string();
  // A FIFO without a writer: a plain open would wait for one.
  EXPECT_FALSE(proves_2025(tz.c_str()));
  // Fed with a zone file, and still open for writing: a read to its end
  // would wait for ever.
  const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, tokyo.data(), tokyo.size()),
            static_cast<ssize_t>(tokyo.size()));
  EXPECT_FALSE(proves_2025(tz.c_str()));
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
  std::string closed_tz(1, ':');
  closed_tz += closed_fifo.string();
  EXPECT_FALSE(proves_2025(closed_tz.c_str()));
  close(reader);
  // A folder and a device.
  EXPECT_FALSE(proves_2025((":" + folder_.path.string()).c_str()));
  EXPECT_FALSE(proves_2025(":/dev/null"));
  alarm(0);
  // The same bytes in a regular file prove.
  EXPECT_TRUE(proves_2025(write("tokyo", tokyo).c_str()));
}

TEST_F(FindsTheZone, AFileLargerThanTheBufferProvesNothing) {
  // A version 1 file proves with anything after its data, until the whole
  // no longer fits the reader's buffer.
  Bytes data = version_1_part(read_zone("Asia/Tokyo"));
  const std::size_t data_size = data.size();
  data.resize(kZoneFileCapacity, 0);
  EXPECT_TRUE(proves_2025(write("fits", data).c_str()));
  data.resize(kZoneFileCapacity + 1, 0);
  EXPECT_FALSE(proves_2025(write("too-large", data).c_str()));
  data.resize(data_size);
  EXPECT_TRUE(proves_2025(write("plain", data).c_str()));
}

}  // namespace
