// See write_stand_in.h.
//
// The console layer calls WriteFile, WriteConsoleW and GetConsoleMode
// through the import table: each call reads the entry __imp_WriteFile (on
// 32-bit Windows __imp__WriteFile@20, its name there), which the import
// library of kernel32 defines. This file defines the three entries itself,
// pointing at the stand-ins, so the linker takes them from here and not
// from the import library, for this program alone. The system's own functions
// are asked of kernel32 when a call is passed on.
#include "write_stand_in.h"

#include "import_entry.h"

WriteStandIn write_stand_in;

namespace {

// How much of `wanted` the call numbered write_stand_in.calls takes.
DWORD taken(DWORD wanted) {
  ++write_stand_in.calls;
  return write_stand_in.calls == write_stand_in.short_call && wanted != 0
             ? wanted - 1
             : wanted;
}

FARPROC system_call(const char* name) {
  return GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
}

BOOL WINAPI write_file(HANDLE handle, LPCVOID buffer, DWORD wanted,
                       LPDWORD written, LPOVERLAPPED overlapped) {
  if (!write_stand_in.active) {
    const auto system = reinterpret_cast<decltype(&WriteFile)>(
        reinterpret_cast<void*>(system_call("WriteFile")));
    return system(handle, buffer, wanted, written, overlapped);
  }
  *written = taken(wanted);
  write_stand_in.bytes.append(static_cast<const char*>(buffer), *written);
  return TRUE;
}

BOOL WINAPI write_console_w(HANDLE handle, const VOID* buffer, DWORD wanted,
                            LPDWORD written, LPVOID reserved) {
  if (!write_stand_in.active) {
    const auto system = reinterpret_cast<decltype(&WriteConsoleW)>(
        reinterpret_cast<void*>(system_call("WriteConsoleW")));
    return system(handle, buffer, wanted, written, reserved);
  }
  *written = taken(wanted);
  write_stand_in.units.append(static_cast<const char16_t*>(buffer), *written);
  return TRUE;
}

BOOL WINAPI get_console_mode(HANDLE handle, LPDWORD mode) {
  if (write_stand_in.active && handle == kStandInConsole) {
    *mode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
    return TRUE;
  }
  const auto system = reinterpret_cast<decltype(&GetConsoleMode)>(
      reinterpret_cast<void*>(system_call("GetConsoleMode")));
  return system(handle, mode);
}

}  // namespace

extern "C" {
decltype(&WriteFile) write_file_entry __asm__(IMPORT_ENTRY(WriteFile,
                                                           20)) = write_file;
decltype(&WriteConsoleW) write_console_w_entry __asm__(
    IMPORT_ENTRY(WriteConsoleW, 20)) = write_console_w;
decltype(&GetConsoleMode) get_console_mode_entry __asm__(
    IMPORT_ENTRY(GetConsoleMode, 8)) = get_console_mode;
}
