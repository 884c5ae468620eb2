// English weekday and month names for the date line.
#ifndef TOLVEX_RENDER_NAMES_H_
#define TOLVEX_RENDER_NAMES_H_

#include <string_view>

// `index` as in SYSTEMTIME: weekdays 0 (Sunday) to 6, months 1 (January) to
// 12. An index outside the table gives the empty text.
std::string_view weekday_name(int index);
std::string_view weekday_abbrev(int index);
std::string_view month_name(int index);
std::string_view month_abbrev(int index);

#endif  // TOLVEX_RENDER_NAMES_H_
