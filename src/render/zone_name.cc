#include "render/zone_name.h"

#include "platform/platform.h"
#include "render/date_line.h"

std::string_view zone_name(char (&text)[kZoneNameBytes]) {
  if (use_utc)
    return "GMT";
  TIME_ZONE_INFORMATION zone{};
  const DWORD state = GetTimeZoneInformation(&zone);
  if (state == TIME_ZONE_ID_UNKNOWN || state == TIME_ZONE_ID_INVALID)
    return "TZ Unknown";
  const WCHAR* name =
      state == TIME_ZONE_ID_STANDARD ? zone.StandardName : zone.DaylightName;
  // Returns the bytes written, terminator included, and never more than the
  // room it is given; 0 is a failed conversion.
  const int written = WideCharToMultiByte(CP_ACP, 0, name, -1, text,
                                          sizeof text, nullptr, nullptr);
  if (written <= 0)
    return "TZ Unknown";
  return {text, static_cast<std::size_t>(written) - 1};
}
