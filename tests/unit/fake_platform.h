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
  // The stand-in's ANSI code page (CP_ACP): 1252, where a unit up to U+00FF
  // is the byte of its value (near enough to Windows' 1252 for the tests)
  // and any other is "?"; or CP_UTF8, as Windows may have it.
  UINT ansi_code_page = 1252;
  bool conversion_fails = false;  // WideCharToMultiByte returns 0
};

extern FakeZone fake_zone;
extern int zone_queries;  // GetTimeZoneInformation calls so far

#endif  // TOLVEX_TESTS_FAKE_PLATFORM_H_
