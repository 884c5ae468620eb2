// The C-library layer's judgement of a zone's year, compared with a scan of
// every day of the year, for every zone of the system's zone database over
// 1970-2037: once as built for this C library, and once by sampling alone,
// as on any other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

const char* const kZoneDirectory = "/usr/share/zoneinfo";

// Every zone file once: links and copies of one zone are read once.
std::vector<std::string> zone_names() {
  std::vector<std::string> names;
  std::set<std::string> seen;
  const fs::path root = kZoneDirectory;
  for (auto it = fs::recursive_directory_iterator(root);
       it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relative = fs::relative(it->path(), root);
    const std::string first = relative.begin()->string();
    if (it->is_directory() && (first == "posix" || first == "right")) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || relative == "localtime" ||
        relative == "posixrules" || relative == "Factory")
      continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)),
                        std::istreambuf_iterator<char>());
    if (content.compare(0, 4, "TZif") != 0 || !seen.insert(content).second)
      continue;
    names.push_back(relative.string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::time_t noon_utc(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  return timegm(&tm);
}

// Whether any day of `year`, at noon UTC, is in daylight time.
bool scan_has_daylight_time(int year) {
  const std::time_t first = noon_utc(year, 1, 1);
  const std::time_t next_year = noon_utc(year + 1, 1, 1);
  for (std::time_t t = first; t < next_year; t += 86400) {
    std::tm tm{};
    localtime_r(&t, &tm);
    if (tm.tm_isdst > 0)
      return true;
  }
  return false;
}

std::string narrow(const WCHAR* name) {
  std::string text;
  for (; *name != 0; ++name)
    text += static_cast<char>(*name);
  return text;
}

TEST(ZoneYear, AgreesWithADayByDayScanForEveryZone) {
  const std::vector<std::string> zones = zone_names();
  ASSERT_GT(zones.size(), 100u) << "no zone database in " << kZoneDirectory;
  int differences = 0;
  for (const std::string& zone : zones) {
    ASSERT_EQ(setenv("TZ", zone.c_str(), 1), 0);
    tzset();
    for (int year = 1970; year <= 2037; ++year) {
      const bool expected = scan_has_daylight_time(year);
      // One instant in each half of the year.
      for (int month : {1, 7}) {
        const std::time_t instant = noon_utc(year, month, 15);
        std::tm now{};
        ASSERT_NE(localtime_r(&instant, &now), nullptr);
        for (bool use_library_names : {true, false}) {
          TIME_ZONE_INFORMATION info;
          const DWORD state =
              zone_information_at(now, use_library_names, &info);
          const DWORD expected_state = !expected ? TIME_ZONE_ID_UNKNOWN
                                       : now.tm_isdst > 0
                                           ? TIME_ZONE_ID_DAYLIGHT
                                           : TIME_ZONE_ID_STANDARD;
          const std::string name =
              narrow(state == TIME_ZONE_ID_DAYLIGHT ? info.DaylightName
                                                    : info.StandardName);
          if (state != expected_state || name != now.tm_zone) {
            if (++differences <= 400)
              ADD_FAILURE()
                  << zone << " " << year << "-" << month << "-15: judged "
                  << state << " " << name << ", a day-by-day scan gives "
                  << expected_state << " " << now.tm_zone
                  << (use_library_names ? "" : " (sampling alone)");
          }
        }
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
