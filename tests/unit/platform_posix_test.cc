// The C-library layer's calls: WideCharToMultiByte, and what
// GetTimeZoneInformation fills in for a zone of one state. The year's
// judgement is tested against references in zone_year_test.cc, the zone's
// own data in zone_data_test.cc, and the clock end to end, under a frozen
// clock.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace {

std::string convert(const std::u16string& wide, int out_size = 4096) {
  std::string out(static_cast<std::size_t>(out_size > 0 ? out_size : 1), '#');
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, out.data(),
                                    out_size, nullptr, nullptr);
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

TEST(WideCharToMultiByte, ReportsTheSizeOrFailsWhenOutOfRoom) {
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u00e9t\u00e9", -1, nullptr, 0,
                                nullptr, nullptr),
            6);
  EXPECT_EQ(convert(u"\u00e9t\u00e9", 6), "\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(convert(u"\u00e9t\u00e9", 5), "<failed>");
}

TEST(WideCharToMultiByte, RefusesWhatTolvexNeverAsksFor) {
  // Only zero-terminated text to the system's code page is converted.
  char out[8];
  for (int length : {2, 4, 0, -2})
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", length, out, sizeof out,
                                  nullptr, nullptr),
              0)
        << length;
  for (UINT code_page : {65001u, 1252u})
    EXPECT_EQ(WideCharToMultiByte(code_page, 0, u"abc", -1, out, sizeof out,
                                  nullptr, nullptr),
              0)
        << code_page;
}

TEST(GetTimeZoneInformation, UtcHasNoDaylightTime) {
  ASSERT_EQ(setenv("TZ", "UTC0", 1), 0);
  tzset();
  TIME_ZONE_INFORMATION info;
  EXPECT_EQ(GetTimeZoneInformation(&info), TIME_ZONE_ID_UNKNOWN);
  EXPECT_EQ(std::u16string(info.StandardName), u"UTC");
  EXPECT_EQ(info.Bias, 0);
}

TEST(GetTimeZoneInformation, CutsALongNameAtTheRecordsSize) {
  ASSERT_EQ(setenv("TZ", "<ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij>-3", 1), 0);
  tzset();
  TIME_ZONE_INFORMATION info;
  EXPECT_EQ(GetTimeZoneInformation(&info), TIME_ZONE_ID_UNKNOWN);
  EXPECT_EQ(std::u16string(info.StandardName),
            u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
  EXPECT_EQ(info.Bias, -180);
}

}  // namespace
