// Standard output and standard error.
//
// Both are written in text mode: on Windows every line feed leaves the
// process as a carriage return and a line feed. On Windows this is the C
// runtime's stdio; elsewhere it is write(2) on descriptors 1 and 2, which
// keeps the stdio machinery out of a run's start-up cost.
#ifndef TOLVEX_PLATFORM_CONSOLE_H_
#define TOLVEX_PLATFORM_CONSOLE_H_

#include <string_view>

// Appends `text` to standard output. Output is buffered until
// finish_output(), or until the buffer is full; nothing is ever cut.
void put_output(std::string_view text);

// Writes what is still buffered; nothing is written to standard output after
// it (on Windows it closes the stream). Returns false when any part of the
// output could not be written, including failures that only show when the
// last of it is flushed (a full disk, a closed descriptor, a pipe whose
// reader has gone).
bool finish_output();

// Writes `text` to standard error at once. Allocates nothing, so it also
// serves when memory has run out. Failures are ignored: there is nowhere
// left to report them.
void put_error(std::string_view text);

#endif  // TOLVEX_PLATFORM_CONSOLE_H_
