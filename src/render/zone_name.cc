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
  std::string text(4096, '\0');
  const int written = WideCharToMultiByte(CP_ACP, 0, name, -1, text.data(),
                                          static_cast<int>(text.size()),
                                          nullptr, nullptr);
  // `written` counts the terminator; 0 is a failed conversion.
  if (written <= 0)
    return "TZ Unknown";
  text.resize(static_cast<std::size_t>(written) - 1);
  return text;
}
