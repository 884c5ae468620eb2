// The rules by which the Windows console layer (console-win32.cc) cuts text
// into characters and judges its writes, apart from the system calls, so
// that tests hold them on every platform: a short write, for one, cannot be
// arranged on Wine. The usage message cuts the program name between UTF-8
// characters by the same rule.
#ifndef TOLVEX_PLATFORM_CONSOLE_TEXT_H_
#define TOLVEX_PLATFORM_CONSOLE_TEXT_H_

#include <cstddef>
#include <string_view>

// The bytes of the UTF-8 character that `text` (not empty) begins with; more
// than text.size() when `text` ends inside it. Bytes that form no character
// count as the conversion to UTF-16 replaces them: a stray continuation byte
// alone, a lead byte with the continuation bytes that follow it, up to its
// character's length.
std::size_t utf8_character_length(std::string_view text);

// Whether a write that `succeeded` and reports `written` of `wanted` bytes
// (or UTF-16 units) took them all. A short write is a failure: what it left
// would otherwise be lost without a word.
bool took_all(bool succeeded, unsigned long written, unsigned long wanted);

#endif  // TOLVEX_PLATFORM_CONSOLE_TEXT_H_
