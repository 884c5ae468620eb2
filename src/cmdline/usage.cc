#include "cmdline/usage.h"

#include <cstring>
#include <string_view>

#include "platform/console_text.h"
#include "platform/platform.h"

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

// The bytes of the character that `text` (not empty) begins with, in the
// system's 8-bit text: the ANSI code page, where a lead byte begins a
// character of two, or UTF-8 (`utf8`), read as the console reads it. Any
// other byte is a character of its own. A character cut by the end of
// `text` may count more bytes than `text` has.
std::size_t code_page_character_length(std::string_view text, bool utf8) {
  if (utf8)
    return utf8_character_length(text);
  return IsDBCSLeadByte(static_cast<unsigned char>(text.front())) ? 2 : 1;
}

// The program name shown: the whole of `argv0`, or its first characters
// that fit in kMaxProgramName bytes, never part of one. A double-byte code
// page's trail bytes may look like other characters, so the characters are
// counted from the start.
std::string_view program_name(const char* argv0) {
  const std::string_view name(argv0, strnlen(argv0, kMaxProgramName + 1));
  if (name.size() <= kMaxProgramName)
    return name;
  const bool utf8 = GetACP() == CP_UTF8;
  std::size_t end = 0;
  for (;;) {
    const std::string_view rest(name.data() + end, name.size() - end);
    const std::size_t next = end + code_page_character_length(rest, utf8);
    if (next > kMaxProgramName)
      return name.substr(0, end);
    end = next;
  }
}

}  // namespace

UsageMessage usage_message(const char* argv0) {
  return {"Usage: ", argv0 != nullptr ? program_name(argv0) : "tolvex", " ",
          help_text};
}
