/*
 * Looks up English names in constant tables and cuts the short forms from the full ones; the views
 * point into string literals, so they never dangle.
 */
#include "render/names.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 7> kWeekdays = {
    "Sunday",   "Monday", "Tuesday", "Wednesday",
    "Thursday", "Friday", "Saturday"};

constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

template <std::size_t N>
std::string_view lookup(const std::array<std::string_view, N>& table,
                        int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= N)
    return {};
  return table[static_cast<std::size_t>(position)];
}

}  // namespace

std::string_view weekday_name(int index) {
  return lookup(kWeekdays, index);
}

std::string_view weekday_abbrev(int index) {
  // substr accepts position 0 even in an empty text, so a bad index throws nothing here.
  return weekday_name(index).substr(0, 3);
}

std::string_view month_name(int index) {
  // Month 12 reads slot 11; month 0 becomes -1, which lookup rejects.
  return lookup(kMonths, index - 1);
}

std::string_view month_abbrev(int index) {
  return month_name(index).substr(0, 3);
}
