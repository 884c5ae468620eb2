// The C library as the oracle of the zone data's states: whether what
// zone_state_at says of a span is what the C library's own conversions
// give, under the TZ that the C library has read (the caller sets TZ and
// calls tzset()).
//
// A state is checked at both ends of each span of instants it claims, and
// at every `grid` seconds: a change the data place wrongly shows at one
// end of a span, a change they invent at its start, and a change they miss
// on the grid.
#ifndef TOLVEX_TESTS_UNIT_ZONE_ORACLE_H_
#define TOLVEX_TESTS_UNIT_ZONE_ORACLE_H_

#include <cstring>
#include <ctime>
#include <string>

#include "platform/zone_data/zone_data.h"

// An empty text when the C library agrees with `zone` on [from, to), else
// what differs. At most `most_spans` spans are looked at (every span is, for
// the data of any real zone); the grid is walked in any case. A span whose
// state is not known ends the comparison.
inline std::string zone_states_disagree(ZoneData* zone, long long from,
                                        long long to, long long grid,
                                        int most_spans = 100000) {
  const auto c_library = [](long long instant, std::tm* tm) {
    const std::time_t time = static_cast<std::time_t>(instant);
    return localtime_r(&time, tm) != nullptr;
  };
  const auto describe = [](const char* what, long long instant, bool data,
                           const std::tm& tm) {
    return std::string(what) + " at " + std::to_string(instant) +
           ": the data say " + (data ? "daylight" : "standard") +
           " time, the C library isdst=" + std::to_string(tm.tm_isdst) + " " +
           (tm.tm_zone != nullptr ? tm.tm_zone : "");
  };
  long long known_until = to;
  int spans = 0;
  for (long long at = from; at < to && spans < most_spans; ++spans) {
    const ZoneState state = zone_state_at(zone, at);
    if (!state.known) {
      known_until = at;
      break;
    }
    const long long last = (state.until < to ? state.until : to) - 1;
    std::tm first_tm{};
    std::tm last_tm{};
    if (c_library(at, &first_tm) && c_library(last, &last_tm)) {
      if ((first_tm.tm_isdst > 0) != state.daylight)
        return describe("a span's first instant", at, state.daylight, first_tm);
      if ((last_tm.tm_isdst > 0) != state.daylight)
        return describe("a span's last instant", last, state.daylight, last_tm);
      if (first_tm.tm_gmtoff != last_tm.tm_gmtoff ||
          std::strcmp(first_tm.tm_zone, last_tm.tm_zone) != 0)
        return "the offset or name changes within the span from " +
               std::to_string(at) + " to " + std::to_string(last);
    }
    at = state.until;
  }
  for (long long at = from; at < known_until; at += grid) {
    const ZoneState state = zone_state_at(zone, at);
    std::tm tm{};
    if (!state.known)
      break;
    if (c_library(at, &tm) && (tm.tm_isdst > 0) != state.daylight)
      return describe("an instant of the grid", at, state.daylight, tm);
  }
  return "";
}

#endif  // TOLVEX_TESTS_UNIT_ZONE_ORACLE_H_
