#include "render/zone_name.h"

#include "platform/platform.h"
#include "render/date_line.h"

std::string zone_name() {
  if (use_utc)
    return "GMT";
  TIME_ZONE_INFORMATION zone{};
  const DWORD state = GetTimeZoneInformation(&zone);
  if (state == TIME_ZONE_ID_UNKNOWN || state == TIME_ZONE_ID_INVALID)
    return "TZ Unknown";
  const WCHAR* name =
      state == TIME_ZONE_ID_STANDARD ? zone.StandardName : zone.DaylightName;
  // A name has at most 31 UTF-16 units, so it always fits; the conversion is
  // told the room it has and fails rather than write past it.
  char field_text[4096];
  const int written = WideCharToMultiByte(CP_ACP, 0, name, -1, field_text,
                                          sizeof field_text, nullptr, nullptr);
  // `written` counts the terminator; 0 is a failed conversion.
  if (written <= 0 || written > static_cast<int>(sizeof field_text))
    return "TZ Unknown";
  return std::string(field_text, static_cast<std::size_t>(written) - 1);
}
