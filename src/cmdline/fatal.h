// The program's one error path.
#ifndef TOLVEX_CMDLINE_FATAL_H_
#define TOLVEX_CMDLINE_FATAL_H_

#include <string_view>

// Writes "Error: ", `message` (as text: a % in it is printed unchanged) and a
// line feed to standard error, then exits with status 1. Allocates nothing,
// so it also serves when memory has run out.
[[noreturn]] void fatal_error(std::string_view message);

#endif  // TOLVEX_CMDLINE_FATAL_H_
