// The usage message: what the program prints, through fatal_error, for any
// command line it does not accept.
#ifndef TOLVEX_CMDLINE_USAGE_H_
#define TOLVEX_CMDLINE_USAGE_H_

#include <array>
#include <string_view>

// The usage message in the pieces it is written from, one after another, so
// that it needs no memory of its own: "Usage: ", the program name, a space
// and the help lines, joined by line feeds, without a final line feed. The
// program name is `argv0`, or its first characters that fit in 4095 bytes,
// never part of a character of the system's 8-bit text (the ANSI code page on
// Windows, UTF-8 elsewhere); or "tolvex" when `argv0` is null. The help lines
// always name the command "tolvex", whatever name the program was started
// under.
using UsageMessage = std::array<std::string_view, 4>;
UsageMessage usage_message(const char* argv0);

#endif  // TOLVEX_CMDLINE_USAGE_H_
