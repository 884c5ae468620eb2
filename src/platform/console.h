// Standard output and standard error.
//
// Texts are in the system's 8-bit encoding: UTF-8 on Linux, the ANSI code
// page on Windows. Elsewhere than on Windows they leave as they are, through
// write(2) on descriptors 1 and 2, which keeps the stdio machinery out of a
// run's start-up cost.
//
// On Windows every line feed leaves as a carriage return and a line feed,
// and both streams are written through the Win32 API, not the C runtime. A
// stream that is a console is given the text as UTF-16 (converted from the
// ANSI code page, with WriteConsoleW), so that the window shows the
// characters themselves; a file, a pipe or the null device gets the bytes
// of the ANSI code page (WriteFile). Which of the two a stream is, is asked
// of the system (GetConsoleMode) at each write.
#ifndef TOLVEX_PLATFORM_CONSOLE_H_
#define TOLVEX_PLATFORM_CONSOLE_H_

#include <cstddef>
#include <string_view>

// The bytes standard output holds before it writes: one date line fits many
// times over; a longer one goes out in pieces.
inline constexpr std::size_t kOutputBufferSize = 4096;

// Appends `text` to standard output. Output is buffered until
// finish_output(), or until the buffer is full; nothing is ever cut, and a
// character is given to a console whole, even when it reaches put_output in
// pieces.
void put_output(std::string_view text);

// Writes what is still buffered; nothing is written to standard output after
// it. Returns false when any part of the output could not be written (a
// failed or short write: a full disk, a closed handle or descriptor, a pipe
// whose reader has gone, text the console refuses), including failures that
// only show when the last of it is flushed. Nothing is written after the
// first failure, so the output has no gap in it.
bool finish_output();

// Writes `text` to standard error at once. Allocates nothing. Failures are
// ignored: there is nowhere left to report them.
void put_error(std::string_view text);

#endif  // TOLVEX_PLATFORM_CONSOLE_H_
