#include "cmdline/usage.h"

#include <cstring>
#include <string_view>

namespace {

// The help lines, joined by line feeds, without a final line feed.
constexpr std::string_view help_text =
    "displays date and time\n"
    "\tSyntax: tolvex [-f format_string] [-u]\n"
    "\tArguments:\n"
    "\t\tf: display date using format defined by format_string\n"
    "\t\tu: display date using Greenwich Mean Time\n"
    "\tFormat string options:\n"
    "\t\t%a: Abbreviated weekday\n"
    "\t\t%A: Full weekday\n"
    "\t\t%b: Abbreviate month name\n"
    "\t\t%B: Full month name\n"
    "\t\t%C: First two digits of year\n"
    "\t\t%d: Day of month (01-31)\n"
    "\t\t%e: Day of month (1-31)\n"
    "\t\t%H: Hour in 24-hour format (00-23)\n"
    "\t\t%I: Hour in 12-hour format (01-12)\n"
    "\t\t%m: Month of year (01-12)\n"
    "\t\t%M: Minute (00-59)\n"
    "\t\t%n: Insert a newline\n"
    "\t\t%p: a.m. or p.m.\n"
    "\t\t%P: AM or PM\n"
    "\t\t%S: Second (00-60)\n"
    "\t\t%t: Insert a tab\n"
    "\t\t%w: Day of week (Sunday = 0)\n"
    "\t\t%y: Last two digits of year\n"
    "\t\t%Y: Four-digit-year\n"
    "\t\t%Z: Time Zone";

// argv[0] may be a path of any length; the name shown is capped so that the
// message stays a sensible size.
constexpr std::size_t kMaxProgramName = 4095;

}  // namespace

std::string usage_message(const char* argv0) {
  if (argv0 == nullptr)
    argv0 = "tolvex";
  std::string message = "Usage: ";
  message.append(argv0, strnlen(argv0, kMaxProgramName));
  message += ' ';
  message += help_text;
  return message;
}
