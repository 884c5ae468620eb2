// The program's one error path.
#ifndef TOLVEX_CMDLINE_FATAL_H_
#define TOLVEX_CMDLINE_FATAL_H_

#include <span>
#include <string_view>

// Writes "Error: ", `message` (as text: a % in it is printed unchanged) and a
// line feed to standard error, then exits with status 1. Allocates nothing.
[[noreturn]] void fatal_error(std::string_view message);

// The same for a message in pieces, written one after another.
[[noreturn]] void fatal_error(std::span<const std::string_view> message);

#endif  // TOLVEX_CMDLINE_FATAL_H_
