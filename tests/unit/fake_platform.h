// A stand-in for the platform seam, linked into the unit tests in place of the
// real one: a fixed clock and a zone whose answers the tests choose.
#ifndef TOLVEX_TESTS_FAKE_PLATFORM_H_
#define TOLVEX_TESTS_FAKE_PLATFORM_H_

#include <string>

#include "platform/platform.h"

struct FakeZone {
  DWORD state = TIME_ZONE_ID_STANDARD;
  std::u16string standard_name = u"Std Zone";
  std::u16string daylight_name = u"Dst Zone";
  bool conversion_fails = false;  // WideCharToMultiByte returns 0
};

extern FakeZone fake_zone;

// What the last WideCharToMultiByte call was given.
struct ConversionCall {
  UINT code_page = 1234;
  DWORD flags = 1234;
  int wide_length = 1234;
  int out_size = 1234;
  bool default_char_given = true;
  bool used_default_given = true;
};

extern ConversionCall last_conversion;
extern int zone_queries;  // GetTimeZoneInformation calls so far

#endif  // TOLVEX_TESTS_FAKE_PLATFORM_H_
