// The %Z directive: the name of the zone the date line's time is given in.
#ifndef TOLVEX_RENDER_ZONE_NAME_H_
#define TOLVEX_RENDER_ZONE_NAME_H_

#include <string>

// "GMT" when use_utc is set. Otherwise the system's name for the zone's
// current state (its standard or daylight name) in the system's 8-bit code
// page, or "TZ Unknown" when the zone has no daylight-saving time, the system
// cannot tell, or the name cannot be converted. Asks the system on every call.
std::string zone_name();

#endif  // TOLVEX_RENDER_ZONE_NAME_H_
