#include "fake_platform.h"

#include <algorithm>
#include <cstring>

FakeZone fake_zone;
ConversionCall last_conversion;
int zone_queries = 0;

void GetLocalTime(SYSTEMTIME* time) {
  *time = SYSTEMTIME{2004, 1, 1, 5, 9, 7, 3, 0};
}

void GetSystemTime(SYSTEMTIME* time) {
  *time = SYSTEMTIME{2004, 1, 1, 5, 14, 7, 3, 0};
}

// The stand-in's clock never fails, so nothing ever asks why.
DWORD GetLastError() {
  return 0;
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info) {
  ++zone_queries;
  // Garbage where the names do not reach, so a reader that runs past the
  // terminator shows.
  std::memset(info, 0x5A, sizeof *info);
  auto put = [](const std::u16string& name, WCHAR(&out)[32]) {
    const std::size_t n = std::min<std::size_t>(name.size(), 31);
    std::copy_n(name.data(), n, out);
    out[n] = 0;
  };
  put(fake_zone.standard_name, info->StandardName);
  put(fake_zone.daylight_name, info->DaylightName);
  return fake_zone.state;
}

int WideCharToMultiByte(UINT code_page, DWORD flags, const WCHAR* wide,
                        int wide_length, char* out, int out_size,
                        const char* default_char, BOOL* used_default) {
  last_conversion = {code_page,
                     flags,
                     wide_length,
                     out_size,
                     default_char != nullptr,
                     used_default != nullptr};
  if (fake_zone.conversion_fails) {
    // A failing conversion may leave bytes behind.
    std::memset(out, 'X', static_cast<std::size_t>(out_size));
    return 0;
  }
  // The test names are ASCII.
  int n = 0;
  do {
    out[n] = static_cast<char>(wide[n]);
  } while (wide[n++] != 0);
  return n;
}
