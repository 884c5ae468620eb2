// The usage message: what the program prints, through fatal_error, for any
// command line it does not accept.
#ifndef TOLVEX_CMDLINE_USAGE_H_
#define TOLVEX_CMDLINE_USAGE_H_

#include <string>
#include <string_view>

// The help lines, joined by line feeds, without a final line feed. It always
// names the command "tolvex", whatever name the program was started under.
extern const std::string_view help_text;

// The name the program was started under: at most the first 4095 bytes of
// argv[0], or "tolvex" when there is no argv[0].
extern std::string program_name;

// "Usage: <program_name> <help_text>".
extern std::string usage_message;

// Sets program_name from `argv0` (which may be null) and composes
// usage_message.
void compose_usage(const char* argv0);

#endif  // TOLVEX_CMDLINE_USAGE_H_
