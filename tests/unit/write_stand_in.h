// A stand-in for the two calls through which the Windows console layer
// writes, WriteFile and WriteConsoleW, linked into console_tests.exe alone
// (write_stand_in.cc): the layer, compiled as it ships, calls it in place of
// the system's. While it is not active every call goes to the system. So
// that the layer writes to a console where Wine gives the tests none, it
// also answers GetConsoleMode for one handle of its own, kStandInConsole.
#ifndef TOLVEX_TESTS_WRITE_STAND_IN_H_
#define TOLVEX_TESTS_WRITE_STAND_IN_H_

#include <windows.h>

#include <string>

// The handle that GetConsoleMode calls a console while the stand-in is
// active; no handle of the system's has this value.
inline const HANDLE kStandInConsole = reinterpret_cast<HANDLE>(0x7E57);

struct WriteStandIn {
  bool active = false;
  // The call, counted from 1 over both calls, that takes one byte or unit
  // fewer than it is given and says so, as a short write does; 0 for none.
  int short_call = 0;
  // What the calls were given: their number, and what they took.
  int calls = 0;
  std::string bytes;     // by WriteFile
  std::u16string units;  // by WriteConsoleW
};

extern WriteStandIn write_stand_in;

#endif  // TOLVEX_TESTS_WRITE_STAND_IN_H_
