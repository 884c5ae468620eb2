#include "render/zone_name.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "render/date_line.h"
#include "test_console.h"

namespace {

class ZoneName : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_zone = FakeZone{};
    use_utc = false;
    zone_queries = 0;
    // Drops text left by an earlier test, which would otherwise lead the next output compared.
    take_output();
  }
  void TearDown() override {
    // The flag is a global that outlives the fixture, so left set it would reach later tests.
    use_utc = false;
  }
};

// zone_name with room of its own.
std::string name_now() {
  char text[kZoneNameBytes];
  return std::string(zone_name(text));
}

TEST_F(ZoneName, NamesTheStateInForce) {
  fake_zone.state = TIME_ZONE_ID_STANDARD;
  EXPECT_EQ(name_now(), "Std Zone");
  fake_zone.state = TIME_ZONE_ID_DAYLIGHT;
  EXPECT_EQ(name_now(), "Dst Zone");
}

// The stand-in converts as Windows does, with the arguments it is given:
// the name comes out in the ANSI code page, up to its terminator, whole
// when it is as long as a name can be.
TEST_F(ZoneName, InTheAnsiCodePage) {
  fake_zone.standard_name = u"Mitteleuropäische Zeit";
  EXPECT_EQ(name_now(), "Mitteleurop\xe4ische Zeit");
  fake_zone.ansi_code_page = CP_UTF8;
  EXPECT_EQ(name_now(), "Mitteleuropäische Zeit");
}

TEST_F(ZoneName, UpToTheTerminator) {
  // The system's record holds garbage after it.
  fake_zone.standard_name = u"X";
  EXPECT_EQ(name_now(), "X");
  fake_zone.standard_name.clear();
  EXPECT_EQ(name_now(), "");
}

TEST_F(ZoneName, TheLongestNameWhole) {
  // 31 units, each of 3 bytes in UTF-8, or a surrogate pair's 4 bytes for
  // two units.
  fake_zone.ansi_code_page = CP_UTF8;
  std::u16string name;
  std::string bytes;
  for (int i = 0; i < 31; ++i) {
    name += u"日";
    bytes += "日";
  }
  fake_zone.standard_name = name;
  EXPECT_EQ(name_now(), bytes);
  fake_zone.standard_name = u"𝐄" + name.substr(2);
  EXPECT_EQ(name_now(), "𝐄" + bytes.substr(6));
}

TEST_F(ZoneName, UnknownWithoutDaylightTimeOrOnFailure) {
  fake_zone.state = TIME_ZONE_ID_UNKNOWN;
  EXPECT_EQ(name_now(), "TZ Unknown");
  fake_zone.state = TIME_ZONE_ID_INVALID;
  EXPECT_EQ(name_now(), "TZ Unknown");
}

TEST_F(ZoneName, UnknownWhenTheNameCannotBeConverted) {
  fake_zone.conversion_fails = true;
  EXPECT_EQ(name_now(), "TZ Unknown");
}

TEST_F(ZoneName, GmtUnderUtcWithoutAskingTheSystem) {
  use_utc = true;
  EXPECT_EQ(name_now(), "GMT");
  EXPECT_EQ(zone_queries, 0);
}

TEST_F(ZoneName, AsksAgainForEveryDirective) {
  EXPECT_EQ(print_date("%Z/%Z"), PrintedDate::kPrinted);
  EXPECT_EQ(take_output(), "Std Zone/Std Zone\n");
  EXPECT_EQ(zone_queries, 2);
  EXPECT_EQ(print_date("%A %B %d, %Y %H:%M:%S"), PrintedDate::kPrinted);
  EXPECT_EQ(take_output(), "Monday January 05, 2004 09:07:03\n");
  // Still the two queries from the first line: a format without %Z adds none.
  EXPECT_EQ(zone_queries, 2);
}

// The stand-in's clocks: local 09:07:03, UTC 14:07:03.
TEST_F(ZoneName, PrintDateReadsTheChosenClockAndFinishesTheOutput) {
  // SetUp does not reset this counter, so the test measures from its present value.
  const int finished = finished_outputs;
  EXPECT_EQ(print_date("%H:%M:%S %Z"), PrintedDate::kPrinted);
  EXPECT_EQ(take_output(), "09:07:03 Std Zone\n");
  use_utc = true;
  EXPECT_EQ(print_date("%H:%M:%S %Z"), PrintedDate::kPrinted);
  EXPECT_EQ(take_output(), "14:07:03 GMT\n");
  EXPECT_EQ(finished_outputs, finished + 2);
}

}  // namespace
