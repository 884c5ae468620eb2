// The C-library layer's judgement of a zone's year, compared with an
// independent reference: the transitions zdump lists for every zone of the
// system's zone database, 1900-2100; a scan every half hour for a table of
// TZ rules and zone files compiled with zic, each also with data that the
// zone's own reader cannot read, so that the search alone decides; and a
// scan every five minutes (and every second where the local year changes)
// for years of every shape: offsets of days, a year that begins twice,
// daylight periods of minutes and of a second, at the year's first and last
// seconds, and zone files the C library refuses.
//
// zic's zones (zones/test-zones.zi) and zdump's lists are made before the
// tests by zone_fixtures.py, in the folder that ZONE_FIXTURES names: the
// test program starts no program itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/zone_data/zone_data.h"
#include "temporary_folder.h"
#include "zone_file_parts.h"

namespace {

namespace fs = std::filesystem;

// The folder of zone_fixtures.py's files; empty when ZONE_FIXTURES is
// not set.
fs::path fixtures() {
  const char* folder = std::getenv("ZONE_FIXTURES");
  return folder == nullptr ? fs::path() : fs::path(folder);
}

// The zones compiled from zones/test-zones.zi, as a path with a trailing
// '/'.
std::string test_zones() {
  return (fixtures() / "zones" / "Test").string() + "/";
}

// Every zone file of the database once.
std::vector<std::string> zone_names() {
  std::vector<std::string> names;
  std::ifstream in(fixtures() / "zones.txt");
  for (std::string name; std::getline(in, name);)
    names.push_back(name);
  return names;
}

// The ranges of years that zdump listed, from the lists' names.
std::vector<std::pair<int, int>> zdump_ranges() {
  std::vector<std::pair<int, int>> ranges;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fixtures(), error)) {
    int first = 0;
    int last = 0;
    char end = 0;
    if (std::sscanf(entry.path().filename().c_str(), "zdump-%d-%d-0.tx%c",
                    &first, &last, &end) == 3 &&
        end == 't')
      ranges.emplace_back(first, last);
  }
  std::sort(ranges.begin(), ranges.end());
  return ranges;
}

std::time_t noon_utc(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  return timegm(&tm);
}

int utc_year(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm.tm_year + 1900;
}

std::string narrow(const WCHAR* name) {
  std::string text;
  for (; *name != 0; ++name)
    text += static_cast<char>(*name);
  return text;
}

// The local years, within [first, last], that hold daylight time in each
// zone, from what `zdump -v` listed over those years and two days on either
// side: each transition as the second before it and the second it happens,
// with the state then (isdst, gmtoff).
std::map<std::string, std::set<int>> zdump_daylight_years(
    const std::vector<std::string>& zones, int first, int last) {
  std::map<std::string, std::set<int>> years;
  const std::time_t low = noon_utc(first, 1, 1) - 3 * 86400;
  const std::time_t high = noon_utc(last + 1, 1, 1) + 2 * 86400;
  struct Period {
    bool known = false;
    bool open_start = true;
    std::time_t since = 0;
    bool daylight = false;
    long offset = 0;
  };
  std::map<std::string, Period> current;
  auto close_period = [&](const std::string& zone, const Period& period,
                          std::time_t end) {
    if (!period.daylight)
      return;
    const int from =
        period.open_start ? first : utc_year(period.since + period.offset);
    const int to = utc_year(end - 1 + period.offset);
    for (int year = std::max(from, first); year <= std::min(to, last); ++year)
      years[zone].insert(year);
  };
  for (int part = 0;; ++part) {
    std::ifstream in(fixtures() / ("zdump-" + std::to_string(first) + "-" +
                                   std::to_string(last) + "-" +
                                   std::to_string(part) + ".txt"));
    if (!in)
      break;
    std::string text;
    while (std::getline(in, text)) {
      std::istringstream fields(text);
      std::string zone, weekday, month, day, clock, year, ut, word, isdst,
          gmtoff;
      fields >> zone >> weekday >> month >> day >> clock >> year >> ut;
      if (ut != "UT")
        continue;  // the range's ends: "= NULL"
      for (int i = 0; i < 7; ++i)
        fields >> word;  // "=", the local date and the abbreviation
      fields >> isdst >> gmtoff;
      std::tm tm{};
      const std::string date =
          weekday + " " + month + " " + day + " " + clock + " " + year;
      if (strptime(date.c_str(), "%a %b %d %H:%M:%S %Y", &tm) == nullptr ||
          gmtoff.rfind("gmtoff=", 0) != 0)
        continue;
      const std::time_t at = timegm(&tm);
      const bool daylight = isdst == "isdst=1";
      const long offset = std::stol(gmtoff.substr(7));
      Period& period = current[zone];
      if (!period.known) {
        period = {true, true, at, daylight, offset};
      } else if (daylight != period.daylight || offset != period.offset) {
        close_period(zone, period, at);
        period = {true, false, at, daylight, offset};
      }
    }
  }
  for (const std::string& zone : zones) {
    years[zone];
    const auto found = current.find(zone);
    if (found != current.end()) {
      close_period(zone, found->second, high);
      continue;
    }
    // No transition in the range: one state throughout.
    setenv("TZ", zone.c_str(), 1);
    tzset();
    const std::time_t middle = low + (high - low) / 2;
    std::tm tm{};
    localtime_r(&middle, &tm);
    if (tm.tm_isdst > 0)
      for (int year = first; year <= last; ++year)
        years[zone].insert(year);
  }
  return years;
}

// Whether the judgement for the instant gives `has_daylight` and the
// instant's own name; describes a difference into `failure`.
bool judged_right(std::time_t instant, bool has_daylight,
                  std::string* failure) {
  std::tm now{};
  if (localtime_r(&instant, &now) == nullptr) {
    *failure = std::to_string(instant) + ": the C library cannot convert it";
    return false;
  }
  TIME_ZONE_INFORMATION info;
  const DWORD state = zone_information_at(instant, now, &info);
  const DWORD expected = now.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT
                         : has_daylight   ? TIME_ZONE_ID_STANDARD
                                          : TIME_ZONE_ID_UNKNOWN;
  // The name of the state that applies, and no other; none without
  // daylight time.
  const std::string name = narrow(
      state == TIME_ZONE_ID_DAYLIGHT ? info.DaylightName : info.StandardName);
  const std::string other = narrow(
      state == TIME_ZONE_ID_DAYLIGHT ? info.StandardName : info.DaylightName);
  const std::string expected_name =
      expected == TIME_ZONE_ID_UNKNOWN ? "" : now.tm_zone;
  if (state == expected && name == expected_name && other.empty())
    return true;
  char when[64];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &now);
  *failure = std::string(when) + ": judged " + std::to_string(state) + " " +
             name + "/" + other + ", expected " + std::to_string(expected) +
             " " + expected_name;
  return false;
}

// Every year 1970-2037, and a spread of years from 1900 to 2100 with the
// two years the database's short wartime periods fall in.
TEST(ZoneYear, AgreesWithZdumpForEveryZone) {
  const std::vector<std::string> zones = zone_names();
  ASSERT_GT(zones.size(), 100u) << "no zone list in " << fixtures();
  const std::vector<std::pair<int, int>> ranges = zdump_ranges();
  ASSERT_GE(ranges.size(), 2u) << "no zdump lists in " << fixtures();
  int differences = 0;
  for (const auto& [first, last] : ranges) {
    const auto daylight_years = zdump_daylight_years(zones, first, last);
    ASSERT_EQ(daylight_years.size(), zones.size());
    if (first <= 2026 && 2026 <= last) {
      ASSERT_TRUE(daylight_years.at("America/New_York").count(2026));
    }
    for (const std::string& zone : zones) {
      ASSERT_EQ(setenv("TZ", zone.c_str(), 1), 0);
      tzset();
      const std::set<int>& years = daylight_years.at(zone);
      for (int year = first; year <= last; ++year) {
        // One instant a year, in either half of the year by turns.
        std::string failure;
        if (!judged_right(noon_utc(year, year % 2 == 0 ? 1 : 7, 15),
                          years.count(year), &failure) &&
            ++differences <= 100)
          ADD_FAILURE() << zone << " " << failure;
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

// The years 2025-2028 under each rule, from the local time of a scan every
// half hour: no daylight period of the table below is shorter than an hour,
// so at least two readings fall in each.
std::set<int> scanned_daylight_years() {
  std::set<int> years;
  for (std::time_t t = noon_utc(2024, 12, 28); t < noon_utc(2029, 1, 4);
       t += 1800) {
    std::tm tm{};
    if (localtime_r(&t, &tm) != nullptr && tm.tm_isdst > 0)
      years.insert(tm.tm_year + 1900);
  }
  return years;
}

// The TZ for the zone of `tz` whose data the zone's own reader cannot read
// while the C library reads the same zone, with TZDIR set for it; empty when
// it cannot be made in `folder`. A rule text is also made a folder's name
// under TZDIR: the C library cannot read that as a zone file either and
// reads the rule. A zone file (":" and its path) is copied, padded with
// zeros that the C library does not read, past the reader's buffer.
std::string unreadable_zone(const std::string& tz, const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error)
    return "";
  if (tz.compare(0, 1, ":") != 0) {
    fs::create_directories(folder / tz, error);
    if (error || setenv("TZDIR", folder.c_str(), 1) != 0)
      return "";
    return tz;
  }
  const fs::path copy = folder / "padded";
  fs::copy_file(tz.substr(1), copy, fs::copy_options::overwrite_existing,
                error);
  if (error)
    return "";
  fs::resize_file(copy, kZoneFileCapacity + 1, error);
  return error ? "" : ":" + copy.string();
}

TEST(ZoneYear, AgreesWithAScanForRulesAndZoneFiles) {
  TemporaryFolder folder;
  ASSERT_FALSE(folder.path.empty());
  // Among them the zones Plus14, Minus15 and Hour of test-zones.zi.
  const std::string zones = test_zones();
  const std::vector<std::string> rules = {
      // A daylight period that holds no 1st of a month, in each form.
      "AAA3BBB,M6.2.0,M6.4.0", "EST5EDT,J100,J110", "EST5EDT,99,109",
      "AAA3BBB,M12.2.0,M12.3.0", "AAA3BBB,J2,J3", "AAA-13BBB,J363,J364",
      // An hour long, on the first and on the last day of the local year.
      "AAA-15BBB,J1/0,J1/2", "AAA15BBB,J365/23,J365/25",
      "AAA-15BBB,M12.5.0/23,M12.5.0/25", "AAA-14:45BBB,0/0,0/2",
      // Periods across the year's end, either way.
      "AAA-10BBB,M10.1.0,M4.1.0/3", "AAA3BBB,J360,J5", "AAA3BBB,J365/23,J1/2",
      // Daylight time with standard time's offset, and with its name too.
      "AAA3BBB3,M3.2.0,M11.1.0", "AAA3BBB3,M6.2.0,M6.4.0",
      "AAA3AAA3,M6.2.0,M6.4.0", "AAA3AAA,M6.2.0,M6.4.0",
      // Negative daylight time: daylight time is standard time less an hour.
      "AAA-1BBB0,M6.2.0,M6.4.0", "<+01>-1<+00>0,M4.1.0,M4.2.0",
      // Offsets up to 15 hours, standard time alone and with a rule.
      "<+15>-15", "<-15>15", "<-15>15<-14>,M3.2.0,M11.1.0", "JST-9", "UTC0",
      // Zone files, as a path; with leap seconds, and the database's
      // copies of zones under posix/.
      ":" + zones + "Plus14", ":" + zones + "Minus15", ":" + zones + "Hour",
      ":/usr/share/zoneinfo/Europe/Vienna", "right/America/New_York",
      "right/Australia/Sydney", "right/Asia/Tokyo", "posix/Europe/Berlin",
      "posix/America/Sao_Paulo"};
  const fs::path unreadable = folder.path / "unreadable";
  int differences = 0;
  for (const std::string& rule : rules) {
    std::set<int> years;
    for (bool readable : {true, false}) {
      const std::string tz =
          readable ? rule : unreadable_zone(rule, unreadable);
      ASSERT_FALSE(tz.empty()) << "TZ=" << rule << ": no unreadable copy";
      ASSERT_EQ(setenv("TZ", tz.c_str(), 1), 0);
      tzset();
      if (readable) {
        years = scanned_daylight_years();
      } else {
        // Nothing to the reader. (The copy is the same zone to the C
        // library: its judgement against the first scan would show where
        // it is not.)
        unsigned char buffer[kZoneFileCapacity];
        EXPECT_EQ(read_current_zone(buffer).kind, ZoneData::kNone)
            << "TZ=" << tz;
      }
      for (int year = 2025; year <= 2028; ++year) {
        for (int month : {1, 7, 12}) {
          std::string failure;
          if (!judged_right(noon_utc(year, month, 15) - 43200,
                            years.count(year), &failure))
            ADD_FAILURE() << "TZ=" << tz << (readable ? "" : " (unreadable)")
                          << " " << failure;
          differences += !failure.empty();
        }
      }
      unsetenv("TZDIR");
    }
  }
  EXPECT_EQ(differences, 0);
}

// Whether the C library's local year `year` holds daylight time: every
// five minutes of every instant that may be of it, for offsets of up to
// `reach` seconds, and every second of each five minutes in which the
// local year changes. (Every daylight period of the cases below begins on
// a multiple of five minutes, or at the year's edge.)
bool c_library_year_has_daylight(int year, long long reach) {
  constexpr std::time_t kStep = 300;
  const std::time_t from = noon_utc(year, 1, 1) - 43200 - reach;
  const std::time_t to = noon_utc(year + 1, 1, 1) - 43200 + reach;
  const auto daylight_of_year = [year](const std::tm& tm) {
    return tm.tm_year + 1900 == year && tm.tm_isdst > 0;
  };
  std::tm previous{};
  for (std::time_t t = from; t < to; t += kStep) {
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr)
      continue;
    if (daylight_of_year(tm))
      return true;
    if (t != from && tm.tm_year != previous.tm_year)
      for (std::time_t second = t - kStep + 1; second < t; ++second) {
        std::tm within{};
        if (localtime_r(&second, &within) != nullptr &&
            daylight_of_year(within))
          return true;
      }
    previous = tm;
  }
  return false;
}

// The shapes of year that a search of samples misses, each judged at
// instants of 2024-2026, with and without the zone's data, against the C
// library's own year. TZ is a rule, or a zone file compiled here.
TEST(ZoneYear, EveryShapeOfYearAgreesWithTheCLibrary) {
  TemporaryFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const std::string zones = test_zones();
  const long long kWeek = 8 * 86400;
  const struct {
    std::string tz;
    long long reach;  // the zone's largest offset, and a day more
    bool hourly;      // every daylight period an hour or longer, or at the
                      // year's edge: the search finds it without the data
  } cases[] = {
      {":" + zones + "East47", kWeek, true},
      {":" + zones + "West47", kWeek, true},
      {":" + zones + "East100", kWeek, true},
      {":" + zones + "West100", kWeek, true},
      {":" + zones + "Half", 2 * 86400, false},
      {":" + zones + "Second", 2 * 86400, false},
      {":" + zones + "Late", 2 * 86400, false},
      // Daylight time only in the year's first twenty minutes, whose first
      // instant the search finds at the edge of the year.
      {":" + zones + "First", 2 * 86400, true},
      // The clock falls back across local midnight on 1 January: the year
      // begins, returns to the year before and begins again.
      {"AAA24BBB0,J1/-22,J1/8", 3 * 86400, true},
      {"AAA-24BBB0,J365/20,J365/30", 3 * 86400, true},
      {"AAA-20BBB-24:59:59,J1/1,J1/3", 3 * 86400, true},
      // Daylight time in the year's last second alone; and from 23:30 on
      // 31 December to 00:10, in both years: the search finds the edges of
      // the year.
      {"AAA0BBB0,J365/23:59:59,J1/0", 2 * 86400, true},
      {"AAA0BBB,J365/22:30,J365/24:10", 2 * 86400, true},
      {"AAA0BBB,J365/23:20,J365/24:50", 2 * 86400, true},
  };
  const fs::path unreadable = folder.path / "unreadable";
  int differences = 0;
  int with_daylight = 0;
  int without = 0;
  for (const auto& c : cases) {
    // With the zone's data, and for the hourly cases also through a copy of
    // the zone that the reader cannot read, which the search alone decides.
    for (bool readable : {true, false}) {
      if (!readable && !c.hourly)
        continue;
      const std::string tz =
          readable ? c.tz : unreadable_zone(c.tz, unreadable);
      ASSERT_FALSE(tz.empty()) << "TZ=" << c.tz << ": no unreadable copy";
      ASSERT_EQ(setenv("TZ", tz.c_str(), 1), 0);
      tzset();
      // The C library's answer for each local year, found once.
      std::map<int, bool> daylight_years;
      for (int year = 2024; year <= 2026; ++year) {
        for (int month : {1, 4, 6, 12}) {
          std::tm local{};
          const std::time_t instant = noon_utc(year, month, 1);
          ASSERT_NE(localtime_r(&instant, &local), nullptr);
          const int local_year = local.tm_year + 1900;
          if (daylight_years.count(local_year) == 0) {
            daylight_years[local_year] =
                c_library_year_has_daylight(local_year, c.reach);
            ++(daylight_years[local_year] ? with_daylight : without);
          }
          std::string failure;
          if (!judged_right(instant, daylight_years[local_year], &failure)) {
            ADD_FAILURE() << "TZ=" << tz << (readable ? "" : " (unreadable)")
                          << " " << failure;
            ++differences;
          }
        }
      }
      unsetenv("TZDIR");
    }
  }
  EXPECT_EQ(differences, 0);
  // Both answers are asked for.
  EXPECT_GE(with_daylight, 13);
  EXPECT_GE(without, 5);
  unsetenv("TZ");
  tzset();
}

// The search without the zone's data looks at the year's last second: a
// year whose daylight time is that second alone has it. The rule is read
// through a folder of its name, which the reader cannot read.
TEST(ZoneYear, TheSearchLooksAtTheYearsLastSecond) {
  TemporaryFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const std::string tz =
      unreadable_zone("AAA0BBB0,J365/23:59:59,J1/0", folder.path);
  ASSERT_FALSE(tz.empty());
  ASSERT_EQ(setenv("TZ", tz.c_str(), 1), 0);
  tzset();
  for (int year : {2025, 2026}) {
    ASSERT_TRUE(c_library_year_has_daylight(year, 2 * 86400));
    std::string failure;
    EXPECT_TRUE(judged_right(noon_utc(year, 6, 15), true, &failure)) << failure;
  }
  unsetenv("TZDIR");
  unsetenv("TZ");
  tzset();
}

// Zone files made here, each in a folder of its own under TZDIR and named
// by a TZ that differs from the one before, or the C library would not
// read it again. Returns whether the C library's year 2025 holds daylight
// time, and whether the judgement agrees with the C library at the 15th of
// each month.
class MadeZone : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("TZDIR");
    unsetenv("TZ");
    tzset();
  }
  bool daylight_in_2025(const std::string& tz, const ZoneFileParts::Bytes& data,
                        long long reach = 2 * 86400) {
    const fs::path zones = folder_.path / std::to_string(++files_);
    fs::create_directories(zones);
    std::ofstream(zones / tz, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
    EXPECT_EQ(setenv("TZDIR", zones.c_str(), 1), 0);
    EXPECT_EQ(setenv("TZ", tz.c_str(), 1), 0);
    tzset();
    const bool has_daylight = c_library_year_has_daylight(2025, reach);
    for (int month = 1; month <= 12; ++month) {
      std::string failure;
      EXPECT_TRUE(
          judged_right(noon_utc(2025, month, 15), has_daylight, &failure))
          << "TZ=" << tz << ": " << failure;
    }
    return has_daylight;
  }
  TemporaryFolder folder_;
  int files_ = 0;
};

// A zone file the C library refuses leaves it TZ as a rule: here EST5EDT
// and its kin (EST5EDTA, ...), daylight time from the second Sunday of March
// to the first of November. Each file is a one-type standard-time file
// that tolvex would otherwise read as a year without daylight time. Each TZ
// differs from the one before, or the C library would not read it again.
TEST_F(MadeZone, ZoneFilesTheCLibraryRefusesAreNotRead) {
  std::ifstream in(test_zones() + "Std", std::ios::binary);
  const std::string valid((std::istreambuf_iterator<char>(in)),
                          std::istreambuf_iterator<char>());
  const std::size_t footer = valid.rfind('\n', valid.size() - 2);
  ASSERT_NE(footer, std::string::npos);
  // The second header: after the first and its data block.
  const auto count = [&](std::size_t at) {
    return (std::size_t{static_cast<unsigned char>(valid[at + 2])} << 8) |
           static_cast<unsigned char>(valid[at + 3]);
  };
  const std::size_t second = 44 + count(32) * 5 + count(36) * 6 + count(40) +
                             count(28) * 8 + count(24) + count(20);
  // The first type's abbreviation index, in the second block.
  const std::size_t abbreviation = second + 44 + count(second + 32) * 9 + 5;
  std::vector<std::pair<std::string, std::string>> files;
  files.push_back({"no closing rule", valid.substr(0, footer)});
  files.push_back(
      {"a closing rule of a newline alone", valid.substr(0, footer + 1)});
  std::string past = valid;
  past[abbreviation] = static_cast<char>(count(second + 40) + 1);
  files.push_back({"an abbreviation index past the names", past});
  std::string flags = valid;
  flags[second + 27] = static_cast<char>(count(second + 36) + 1);
  files.push_back({"more standard/wall flags than types", flags});
  std::string ut = valid;
  ut[second + 23] = static_cast<char>(count(second + 36) + 1);
  files.push_back({"more UT/local flags than types", ut});
  // And the valid file itself, read: no daylight time.
  files.push_back({"valid", valid});
  std::string name = "EST5EDT";
  for (const auto& [what, data] : files) {
    SCOPED_TRACE(what);
    name += 'A';
    EXPECT_EQ(
        daylight_in_2025(name, ZoneFileParts::Bytes(data.begin(), data.end())),
        what != "valid");
  }
}

constexpr long long kHours = 3600;

// Standard time `name`, `offset` seconds east of UTC, and daylight time DDD
// an hour further on from `from` for `length` seconds in 2025; the footer
// the standard time's rule.
ZoneFileParts one_period(const std::string& name, long long offset,
                         long long from, long long length) {
  const long long start = noon_utc(2025, 1, 1) - 12 * kHours;
  ZoneFileParts parts;
  parts.times = {start + from - offset, start + from + length - offset};
  parts.indices = {1, 0};
  parts.types = {
      {offset, 0, 0},
      {offset + kHours, 1, static_cast<unsigned char>(name.size() + 1)}};
  parts.chars = name + std::string(1, '\0') + "DDD" + std::string(1, '\0');
  parts.standard_flags = {0, 0};
  parts.ut_flags = {0, 0};
  const long long hours = offset / kHours;
  parts.footer = "\n" + name + (hours > 0 ? "-" : "") +
                 std::to_string(hours > 0 ? hours : -hours) + "\n";
  return parts;
}

// Files that the C library reads and the zone's own reader does not take,
// for the format forbids them. Each has 100 days of daylight time, and its
// TZ is also plainly its standard time's name and offset: were the file
// taken as that rule text, its year would have none.
TEST_F(MadeZone, FilesTheReaderDoesNotTakeAreNoData) {
  const struct {
    const char* what;
    void (*change)(ZoneFileParts*);
  } cases[] = {
      {"a footer that does not start with a newline",
       [](ZoneFileParts* p) { p->footer = p->footer.substr(1); }},
      {"standard/wall flags for one type of two",
       [](ZoneFileParts* p) { p->standard_flags.pop_back(); }},
      {"UT/local flags for one type of two",
       [](ZoneFileParts* p) { p->ut_flags.pop_back(); }},
      {"no name bytes",
       [](ZoneFileParts* p) {
         p->chars.clear();
         p->types[1].abbreviation = 0;
       }},
      {"a name index at the end of the names",
       [](ZoneFileParts* p) {
         p->types[1].abbreviation = static_cast<unsigned char>(p->chars.size());
       }},
  };
  std::string name = "AAA";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    name += 'A';
    ZoneFileParts parts = one_period(name, 5 * kHours, 60 * 86400, 100 * 86400);
    c.change(&parts);
    const ZoneFileParts::Bytes data = parts.bytes();
    ZoneFile file;
    ASSERT_FALSE(read_zone_file(data.data(), data.size(), &file));
    EXPECT_TRUE(daylight_in_2025(name + "-5", data));
  }
}

// The reverse: a file whose first header's flags outnumber its types, which
// the C library refuses for a rule text with daylight time, though the
// file's one type is that rule's standard time.
TEST_F(MadeZone, AFileTheCLibraryRefusesIsNoData) {
  ZoneFileParts parts;
  parts.types = {{-5 * kHours, 0, 0}};
  parts.chars = std::string("EST\0", 4);
  parts.standard_flags = {0};
  parts.ut_flags = {0};
  parts.footer = "\nEST5\n";
  ZoneFileParts first = parts;
  first.standard_flags = {0, 0};
  EXPECT_TRUE(daylight_in_2025("EST5EDT", parts.bytes_after(first)));
  // And the same file, valid, read: none.
  EXPECT_FALSE(daylight_in_2025("EST5EDTA", parts.bytes()));
}

// Daylight periods that only the file's transitions show: half an hour off
// the hour in a version 1 file, which has no footer; and the format's
// largest offset, 25:59:59 east of UTC, for the first hour of the year in a
// zone 10 hours west, in a file the reader does not take, which the search
// alone decides; a file named through "../" outside a set-user-ID program.
TEST_F(MadeZone, PeriodsAtTheEdgesOfTheSearch) {
  ZoneFileParts half = one_period("HHH", 0, 100 * 86400 + 15 * 60, 30 * 60);
  half.version = '\0';
  EXPECT_TRUE(daylight_in_2025("HHHA0", half.bytes()));
  EXPECT_TRUE(daylight_in_2025("../" + std::to_string(files_) + "/HHHA0",
                               half.bytes()));
  ZoneFileParts largest = one_period("WWW", -10 * kHours, 0, kHours);
  largest.types[1].offset = 93599;
  largest.times = {noon_utc(2025, 1, 1) - 12 * kHours - 93599,
                   noon_utc(2025, 1, 1) - 12 * kHours - 93599 + kHours};
  largest.ut_flags.pop_back();
  EXPECT_TRUE(daylight_in_2025("WWW10", largest.bytes(), 3 * 86400));
}

}  // namespace
