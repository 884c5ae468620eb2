// The %Z directive: the name of the zone the date line's time is given in.
#ifndef TOLVEX_RENDER_ZONE_NAME_H_
#define TOLVEX_RENDER_ZONE_NAME_H_

#include <cstddef>
#include <string_view>

// Room for any zone name in the system's 8-bit code page, terminator
// included. The system gives a name of at most 31 UTF-16 units. Each unit
// becomes at most 3 bytes: 3 in UTF-8 (code page 65001, which Windows may
// have as its ANSI code page, and the C library's layer always), 2 in a
// double-byte code page, 1 in the others; a surrogate pair, two units,
// becomes 4 bytes.
inline constexpr std::size_t kZoneNameBytes = 31 * 3 + 1;

// "GMT" when use_utc is set. Otherwise the system's name for the zone's
// current state (its standard or daylight name) in the system's 8-bit code
// page, written into `text`, or "TZ Unknown" when the zone has no
// daylight-saving time, the system cannot tell, or the name cannot be
// converted. The result is a view into `text` or a fixed text. Asks the
// system on every call.
std::string_view zone_name(char (&text)[kZoneNameBytes]);

#endif  // TOLVEX_RENDER_ZONE_NAME_H_
