// The C-library layer's calls: WideCharToMultiByte, and what the zone record
// holds, the names and nothing else. The year's
// judgement is tested against references in zone_year_test.cc, the zone's
// own data in zone_data_test.cc, and the clock end to end, under a frozen
// clock.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "platform/platform.h"
#include "render/zone_name.h"

namespace {

std::string convert(const std::u16string& wide, std::size_t out_size = 4096) {
  std::string out(out_size, '#');
  const int n =
      WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, out.data(),
                          static_cast<int>(out_size), nullptr, nullptr);
  if (n <= 0)
    return "<failed>";
  EXPECT_EQ(out[static_cast<std::size_t>(n) - 1], '\0');
  return out.substr(0, static_cast<std::size_t>(n) - 1);
}

TEST(WideCharToMultiByte, EncodesUtf8UpToTheTerminator) {
  EXPECT_EQ(convert(u"EST"), "EST");
  EXPECT_EQ(convert(u""), "");
  EXPECT_EQ(convert(u"caf\u00e9 \u20ac \U0001F600"),
            "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80");
  const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
  EXPECT_EQ(convert(lone),
            "a\xef\xbf\xbd"
            "b\xef\xbf\xbd");
}

TEST(WideCharToMultiByte, FailsRatherThanWritePastItsRoom) {
  EXPECT_EQ(convert(u"\u00e9t\u00e9", 6), "\xc3\xa9t\xc3\xa9");
  char out[8] = "#######";
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u00e9t\u00e9", -1, out, 5,
                                nullptr, nullptr),
            0);
  EXPECT_EQ(std::string(out + 5), "##");
}

// The longest name the zone record holds, in characters of the most bytes.
TEST(WideCharToMultiByte, ANameOf31UnitsFitsTheZoneNamesRoom) {
  const std::u16string euros(31, u'\u20ac');
  std::string expected;
  for (int i = 0; i < 31; ++i)
    expected += "\xe2\x82\xac";
  EXPECT_EQ(convert(euros, kZoneNameBytes), expected);
  EXPECT_EQ(convert(euros, kZoneNameBytes - 1), "<failed>");
}

// Whatever the layer does not fill stays zero: tolvex reads only the names.
void expect_only_names(const TIME_ZONE_INFORMATION& info) {
  const SYSTEMTIME zero{};
  EXPECT_EQ(info.Bias, 0);
  EXPECT_EQ(info.StandardBias, 0);
  EXPECT_EQ(info.DaylightBias, 0);
  EXPECT_EQ(std::memcmp(&info.StandardDate, &zero, sizeof zero), 0);
  EXPECT_EQ(std::memcmp(&info.DaylightDate, &zero, sizeof zero), 0);
}

TEST(GetTimeZoneInformation, UtcHasNoDaylightTime) {
  ASSERT_EQ(setenv("TZ", "UTC0", 1), 0);
  tzset();
  TIME_ZONE_INFORMATION info;
  EXPECT_EQ(GetTimeZoneInformation(&info), TIME_ZONE_ID_UNKNOWN);
  EXPECT_EQ(std::u16string(info.StandardName), u"UTC");
  EXPECT_EQ(std::u16string(info.DaylightName), u"");
  expect_only_names(info);
}

TEST(GetTimeZoneInformation, CutsALongNameAtTheRecordsSize) {
  ASSERT_EQ(setenv("TZ", "<ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij>-3", 1), 0);
  tzset();
  TIME_ZONE_INFORMATION info;
  EXPECT_EQ(GetTimeZoneInformation(&info), TIME_ZONE_ID_UNKNOWN);
  EXPECT_EQ(std::u16string(info.StandardName),
            u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
  expect_only_names(info);
}

TEST(ZoneInformationAt, NamesBothStatesOfTheYearAndNothingElse) {
  ASSERT_EQ(setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1), 0);
  tzset();
  // 15 January and 15 July 2025, noon UTC.
  for (std::time_t instant : {1736942400, 1752580800}) {
    std::tm now{};
    ASSERT_NE(localtime_r(&instant, &now), nullptr);
    TIME_ZONE_INFORMATION info;
    std::memset(&info, 0x5A, sizeof info);
    EXPECT_EQ(zone_information_at(now, &info),
              now.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD);
    EXPECT_EQ(std::u16string(info.StandardName), u"EST");
    EXPECT_EQ(std::u16string(info.DaylightName), u"EDT");
    expect_only_names(info);
  }
}

}  // namespace
