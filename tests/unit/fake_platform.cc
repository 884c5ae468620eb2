#include "fake_platform.h"

#include <algorithm>
#include <cstring>
#include <string>

FakeZone fake_zone;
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

namespace {

void put_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// As Windows converts: `wide_length` units, or up to and including the
// terminator for -1; into the code page asked for (CP_ACP is the
// stand-in's ANSI code page), with "?" (or `default_char`) for a unit a
// single-byte page lacks; 0, writing nothing, when the bytes do not fit in
// `out_size`, or when the code page is neither.
int WideCharToMultiByte(UINT code_page, DWORD /*flags*/, const WCHAR* wide,
                        int wide_length, char* out, int out_size,
                        const char* default_char, BOOL* used_default) {
  if (fake_zone.conversion_fails) {
    // A failing conversion may leave bytes behind.
    std::memset(out, 'X', static_cast<std::size_t>(out_size));
    return 0;
  }
  if (code_page == CP_ACP)
    code_page = fake_zone.ansi_code_page;
  std::size_t length = 0;
  if (wide_length >= 0)
    length = static_cast<std::size_t>(wide_length);
  else
    while (wide[length++] != 0) {
    }
  std::string bytes;
  for (std::size_t i = 0; i < length; ++i) {
    const char16_t unit = wide[i];
    if (code_page == CP_UTF8) {
      if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < length) {
        const char16_t low = wide[++i];
        put_utf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), bytes);
      } else {
        put_utf8(unit, bytes);
      }
    } else if (code_page == 1252) {
      const bool lacks = unit > 0xFF;
      bytes += lacks ? (default_char ? *default_char : '?')
                     : static_cast<char>(unit);
      if (lacks && used_default)
        *used_default = 1;
    } else {
      return 0;
    }
  }
  if (out_size == 0)
    return static_cast<int>(bytes.size());
  if (bytes.size() > static_cast<std::size_t>(out_size))
    return 0;
  std::copy(bytes.begin(), bytes.end(), out);
  return static_cast<int>(bytes.size());
}
