// UTF-8 to UTF-16 and back, for the C library's layer: zone abbreviations
// arrive from the C library as UTF-8 and leave the Windows-shaped zone record
// as UTF-16 (zone_year-posix.cc); WideCharToMultiByte turns them back into
// the system's 8-bit text, UTF-8 (platform-posix.cc).
//
// Neither direction fails on bad input: every byte that does not begin a
// well-formed UTF-8 sequence (a stray continuation byte, an overlong form, an
// encoded surrogate, a value past U+10FFFF, a cut sequence) becomes one
// U+FFFD, and so does every unpaired surrogate.
#ifndef TOLVEX_PLATFORM_UNICODE_H_
#define TOLVEX_PLATFORM_UNICODE_H_

#include <cstddef>
#include <string_view>

// Writes `text` as zero-terminated UTF-16 into `out`, which holds `capacity`
// units (at least 1). A longer text keeps the units that fit before the
// terminator, never half a surrogate pair.
void utf8_to_utf16(std::string_view text, char16_t* out, std::size_t capacity);

// Writes the zero-terminated UTF-16 text `wide`, terminator included, as
// UTF-8 into `out`, which holds `out_size` bytes. Returns the bytes written,
// or 0 when they do not fit; it never writes past `out_size`.
int utf16_to_utf8(const char16_t* wide, char* out, int out_size);

#endif  // TOLVEX_PLATFORM_UNICODE_H_
