// The usage message: what the program prints, through fatal_error, for any
// command line it does not accept.
#ifndef TOLVEX_CMDLINE_USAGE_H_
#define TOLVEX_CMDLINE_USAGE_H_

#include <string>
#include <string_view>

// The help lines, joined by line feeds, without a final line feed. It always
// names the command "tolvex", whatever name the program was started under.
extern const std::string_view help_text;

// "Usage: <program name> <help_text>", where the program name is at most the
// first 4095 bytes of `argv0`, or "tolvex" when `argv0` is null.
std::string usage_message(const char* argv0);

#endif  // TOLVEX_CMDLINE_USAGE_H_
