// A stand-in for the two calls by which the program learns the ANSI code
// page, GetACP and IsDBCSLeadByte, linked into unit_tests.exe alone
// (code_page_stand_in.cc): the usage message, compiled as it ships, calls it
// in place of the system's, so that a test chooses the code page, which a
// process cannot choose for itself (Wine takes it from the locale). While it
// is not active every call goes to the system.
#ifndef TOLVEX_TESTS_CODE_PAGE_STAND_IN_H_
#define TOLVEX_TESTS_CODE_PAGE_STAND_IN_H_

#include <windows.h>

struct CodePageStandIn {
  bool active = false;
  // What GetACP says; IsDBCSLeadByte answers as the system does for this
  // code page (IsDBCSLeadByteEx).
  UINT code_page = 0;
};

extern CodePageStandIn code_page_stand_in;

#endif  // TOLVEX_TESTS_CODE_PAGE_STAND_IN_H_
