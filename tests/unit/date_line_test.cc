#include "render/date_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "render/names.h"
#include "test_console.h"

namespace {

// The line write_date_line puts out, without its line feed; a line that
// does not end with one shows as such.
std::string written_line(std::string_view format, const SYSTEMTIME& now) {
  take_output();
  write_date_line(format, now);
  std::string line = take_output();
  if (line.empty() || line.back() != '\n')
    return "<no line feed at the end of: " + line + ">";
  line.pop_back();
  return line;
}

// wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds
constexpr SYSTEMTIME kMonday5Jan2004{2004, 1, 1, 5, 9, 7, 3, 999};

SYSTEMTIME at_hour(WORD hour) {
  SYSTEMTIME t = kMonday5Jan2004;
  t.wHour = hour;
  return t;
}

SYSTEMTIME in_year(WORD year) {
  SYSTEMTIME t = kMonday5Jan2004;
  t.wYear = year;
  return t;
}

constexpr const char* kDefault = "%A %B %d, %Y %H:%M:%S";

TEST(WriteDateLine, DefaultFormat) {
  EXPECT_EQ(written_line(kDefault, kMonday5Jan2004),
            "Monday January 05, 2004 09:07:03");
  EXPECT_EQ(written_line(kDefault, {2007, 9, 0, 30, 0, 5, 9, 0}),
            "Sunday September 30, 2007 00:05:09");
  EXPECT_EQ(written_line(kDefault, {2010, 12, 5, 31, 23, 59, 59, 0}),
            "Friday December 31, 2010 23:59:59");
}

TEST(WriteDateLine, EveryDirective) {
  const struct {
    const char* format;
    SYSTEMTIME now;
    const char* line;
  } cases[] = {
      {"%a|%A|%b|%B", kMonday5Jan2004, "Mon|Monday|Jan|January"},
      {"%C|%y|%Y", kMonday5Jan2004, "20|04|2004"},
      {"%d|%e|%m|%w", kMonday5Jan2004, "05|5|01|1"},
      {"%H|%I|%M|%S|%p|%P", kMonday5Jan2004, "09|09|07|03|a.m.|AM"},
      {"%H|%I|%p|%P", at_hour(0), "00|12|a.m.|AM"},
      {"%H|%I|%p|%P", at_hour(11), "11|11|a.m.|AM"},
      {"%H|%I|%p|%P", at_hour(12), "12|12|p.m.|PM"},
      {"%H|%I|%p|%P", at_hour(13), "13|01|p.m.|PM"},
      {"%H|%I|%p|%P", at_hour(23), "23|11|p.m.|PM"},
      {"%C|%y|%Y", in_year(2000), "20|00|2000"},
      {"%C|%y|%Y", in_year(12345), "12|345|12345"},
      {"%C|%y|%Y", in_year(999), "99|9|999"},
      {"%C|%y|%Y", in_year(7), "7||7"},
      {"%a %w", {2004, 1, 0, 4, 0, 0, 0, 0}, "Sun 0"},
      {"%b %B %m %d %e", {2004, 5, 3, 5, 0, 0, 0, 0}, "May May 05 05 5"},
      {"%a %b", {2004, 12, 6, 25, 0, 0, 0, 0}, "Sat Dec"},
      {"%S", {2016, 12, 6, 31, 23, 59, 60, 0}, "60"},
      {"%n|%t", kMonday5Jan2004, "\n|\t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(written_line(c.format, c.now), c.line);
  }
}

TEST(WriteDateLine, LiteralsAndStrayPercents) {
  const struct {
    std::string format;
    std::string line;
  } cases[] = {
      {"", ""},
      {"x%Yy", "x2004y"},
      {"100%", "100"},
      {"%", ""},
      {"%%", "%"},
      {"%%Y", "%Y"},
      {"%q%E%1", "qE1"},
      {"%s%x%n%%d", "sx\n%d"},
      {"\x01\x7f\x80\xff", "\x01\x7f\x80\xff"},
      {"%\xff", "\xff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(written_line(c.format, kMonday5Jan2004), c.line);
  }
}

TEST(WriteDateLine, TakesAFormatOfAnyLength) {
  std::string format;
  std::string line;
  for (int i = 0; i < 20000; ++i) {
    format += "%Y-";
    line += "2004-";
  }
  EXPECT_EQ(written_line(format, kMonday5Jan2004), line);
}

TEST(WriteDateLine, EveryWeekdayAndMonthName) {
  const char* const weekdays[] = {
      "Sun Sunday",   "Mon Monday", "Tue Tuesday", "Wed Wednesday",
      "Thu Thursday", "Fri Friday", "Sat Saturday"};
  const char* const months[] = {"Jan January", "Feb February", "Mar March",
                                "Apr April",   "May May",      "Jun June",
                                "Jul July",    "Aug August",   "Sep September",
                                "Oct October", "Nov November", "Dec December"};
  SYSTEMTIME t = kMonday5Jan2004;
  for (WORD day = 0; day < 7; ++day) {
    t.wDayOfWeek = day;
    EXPECT_EQ(written_line("%a %A", t), weekdays[day]);
  }
  for (WORD month = 1; month <= 12; ++month) {
    t.wMonth = month;
    EXPECT_EQ(written_line("%b %B", t), months[month - 1]);
  }
}

TEST(Names, OutOfRangeIndexGivesNothing) {
  EXPECT_EQ(weekday_name(7), "");
  EXPECT_EQ(weekday_abbrev(-1), "");
  EXPECT_EQ(month_name(0), "");
  EXPECT_EQ(month_abbrev(13), "");
  EXPECT_EQ(month_abbrev(9), "Sep");
  EXPECT_EQ(weekday_name(3), "Wednesday");
}

}  // namespace
