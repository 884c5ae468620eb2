#include "render/zone_name.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "render/date_line.h"

namespace {

class ZoneName : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_zone = FakeZone{};
    use_utc = false;
    zone_queries = 0;
  }
  void TearDown() override {
    use_utc = false;
  }
};

TEST_F(ZoneName, NamesTheStateInForce) {
  fake_zone.state = TIME_ZONE_ID_STANDARD;
  EXPECT_EQ(zone_name(), "Std Zone");
  fake_zone.state = TIME_ZONE_ID_DAYLIGHT;
  EXPECT_EQ(zone_name(), "Dst Zone");
}

TEST_F(ZoneName, ConvertsWithTheAnsiCodePageUpToTheTerminator) {
  zone_name();
  EXPECT_EQ(last_conversion.code_page, CP_ACP);
  EXPECT_EQ(last_conversion.flags, 0u);
  EXPECT_EQ(last_conversion.wide_length, -1);
  EXPECT_EQ(last_conversion.out_size, 4096);
  EXPECT_FALSE(last_conversion.default_char_given);
  EXPECT_FALSE(last_conversion.used_default_given);
}

TEST_F(ZoneName, UnknownWithoutDaylightTimeOrOnFailure) {
  fake_zone.state = TIME_ZONE_ID_UNKNOWN;
  EXPECT_EQ(zone_name(), "TZ Unknown");
  fake_zone.state = TIME_ZONE_ID_INVALID;
  EXPECT_EQ(zone_name(), "TZ Unknown");
}

TEST_F(ZoneName, UnknownWhenTheNameCannotBeConverted) {
  fake_zone.conversion_fails = true;
  EXPECT_EQ(zone_name(), "TZ Unknown");
}

TEST_F(ZoneName, GmtUnderUtcWithoutAskingTheSystem) {
  use_utc = true;
  EXPECT_EQ(zone_name(), "GMT");
  EXPECT_EQ(zone_queries, 0);
}

TEST_F(ZoneName, AsksAgainForEveryDirective) {
  const SYSTEMTIME now{2004, 1, 1, 5, 9, 7, 3, 0};
  EXPECT_EQ(render_date_line("%Z/%Z", now), "Std Zone/Std Zone");
  EXPECT_EQ(zone_queries, 2);
  EXPECT_EQ(render_date_line("%A %B %d, %Y %H:%M:%S", now),
            "Monday January 05, 2004 09:07:03");
  EXPECT_EQ(zone_queries, 2);
}

}  // namespace
