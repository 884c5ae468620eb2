// The C-library layer's calls: WideCharToMultiByte, what the zone record
// holds, the names and nothing else, and a clock that cannot be read or
// whose time the record cannot hold, through a stand-in for the C library's
// clock (the static program cannot be given a preloaded one). The year's
// judgement is tested against references in zone_year_test.cc, the zone's
// own data in zone_data_test.cc, and the clock's readings end to end, under
// a frozen clock.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/platform.h"
#include "render/zone_name.h"

// What the stand-in clock gives: the kernel's clock, a reading that fails,
// or a chosen second.
enum class Clock { kKernel, kFails, kSecond };
Clock wall_clock = Clock::kKernel;
std::time_t wall_clock_second = 0;

// Stands in for the C library's clock_gettime in this program, the layer's
// calls included (with 64-bit time on a 32-bit target, the header names the
// 64-bit entry point, and so does this definition). Every clock but the
// wall clock, and the wall clock unless a test says otherwise, is the
// kernel's.
extern "C" int clock_gettime(clockid_t clock, timespec* now) noexcept {
  if (clock != CLOCK_REALTIME || wall_clock == Clock::kKernel) {
#ifdef SYS_clock_gettime64
    if (sizeof now->tv_sec == 8)
      return static_cast<int>(syscall(SYS_clock_gettime64, clock, now));
#endif
    return static_cast<int>(syscall(SYS_clock_gettime, clock, now));
  }
  if (wall_clock == Clock::kFails) {
    errno = EINVAL;
    return -1;
  }
  now->tv_sec = wall_clock_second;
  now->tv_nsec = 0;
  return 0;
}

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

bool all_zero(const void* record, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(record);
  for (std::size_t i = 0; i < size; ++i)
    if (bytes[i] != 0)
      return false;
  return true;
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
  std::memset(&info, 0x5A, sizeof info);
  EXPECT_EQ(GetTimeZoneInformation(&info), TIME_ZONE_ID_UNKNOWN);
  // No name is read for a zone without daylight time, and none is given.
  EXPECT_TRUE(all_zero(&info, sizeof info));
}

TEST(GetTimeZoneInformation, CutsALongNameAtTheRecordsSize) {
  // Daylight time all year.
  ASSERT_EQ(
      setenv("TZ", "AAA3<ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij>,J1/0,J365/24",
             1),
      0);
  tzset();
  TIME_ZONE_INFORMATION info;
  EXPECT_EQ(GetTimeZoneInformation(&info), TIME_ZONE_ID_DAYLIGHT);
  EXPECT_EQ(std::u16string(info.DaylightName),
            u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
  expect_only_names(info);
}

// A clock that cannot be read, or whose year the record cannot hold (65536
// in UTC and in Tokyo), leaves each record zero, and GetLastError says which;
// a reading after them fills the record. Ends with a failed local reading,
// so that no later GetTimeZoneInformation takes this test's instant.
TEST(Clock, NoReadingLeavesTheRecordZeroAndSaysWhy) {
  ASSERT_EQ(setenv("TZ", "JST-9", 1), 0);
  tzset();
  const std::time_t past_65535 = 2005949145600;  // 65536-01-01 00:00 UTC
  struct Case {
    Clock clock;
    DWORD error;
  };
  for (const Case& c : {Case{Clock::kSecond, ERROR_INVALID_TIME},
                        Case{Clock::kFails, ERROR_NOT_READY}}) {
    wall_clock = c.clock;
    wall_clock_second = past_65535;
    SYSTEMTIME local;
    SYSTEMTIME utc;
    std::memset(&local, 0x5A, sizeof local);
    std::memset(&utc, 0x5A, sizeof utc);
    GetSystemTime(&utc);
    const DWORD utc_error = GetLastError();
    wall_clock_second = past_65535 - 9 * 3600;  // 65536 in Tokyo only
    GetLocalTime(&local);
    const DWORD local_error = GetLastError();
    TIME_ZONE_INFORMATION info;
    std::memset(&info, 0x5A, sizeof info);
    const DWORD zone = GetTimeZoneInformation(&info);
    wall_clock = Clock::kKernel;
    EXPECT_TRUE(all_zero(&utc, sizeof utc));
    EXPECT_EQ(utc_error, c.error);
    EXPECT_TRUE(all_zero(&local, sizeof local));
    EXPECT_EQ(local_error, c.error);
    if (c.clock == Clock::kFails) {
      EXPECT_EQ(zone, TIME_ZONE_ID_INVALID);
      EXPECT_TRUE(all_zero(&info, sizeof info));
    }
    // The kernel's clock, read after the failure.
    GetSystemTime(&utc);
    EXPECT_NE(utc.wMonth, 0);
  }
}

TEST(ZoneInformationAt, NamesTheInstantsStateAndNothingElse) {
  ASSERT_EQ(setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1), 0);
  tzset();
  // 15 January and 15 July 2025, noon UTC.
  for (std::time_t instant : {1736942400, 1752580800}) {
    std::tm now{};
    ASSERT_NE(localtime_r(&instant, &now), nullptr);
    TIME_ZONE_INFORMATION info;
    std::memset(&info, 0x5A, sizeof info);
    const bool daylight = now.tm_isdst > 0;
    EXPECT_EQ(zone_information_at(instant, now, &info),
              daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD);
    EXPECT_EQ(std::u16string(daylight ? info.DaylightName : info.StandardName),
              daylight ? u"EDT" : u"EST");
    EXPECT_EQ(std::u16string(daylight ? info.StandardName : info.DaylightName),
              u"");
    expect_only_names(info);
  }
}

}  // namespace
