// See unicode.h.

#include "platform/unicode.h"

namespace {

// The code point of the well-formed UTF-8 sequence at the start of `text`
// and its length in bytes; U+FFFD and 1 for anything else.
char32_t decode_utf8(std::string_view text, std::size_t* length) {
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  // The lead byte alone picks the size, so a stray continuation byte (0x80 to 0xBF) lands in the 2
  // case; the range test on `valid` rejects it.
  const std::size_t size = lead < 0x80    ? 1
                           : lead >= 0xF0 ? 4
                           : lead >= 0xE0 ? 3
                                          : 2;
  char32_t code = size == 1   ? lead
                  : size == 2 ? lead & 0x1F
                  : size == 3 ? lead & 0x0F
                              : lead & 0x07;
  // 0xC0 and 0xC1 could begin only overlong forms, and leads above 0xF4 only values past U+10FFFF.
  bool valid = lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4);
  for (std::size_t k = 1; valid && k < size; ++k) {
    // Past the end, 0 stands in: it fails the continuation test, so a cut sequence stops the loop
    // without reading beyond `text`.
    const unsigned char next =
        k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
    valid = (next & 0xC0) == 0x80;
    code = (code << 6) | (next & 0x3F);
  }
  if (valid &&
      ((size == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
       (size == 4 && (code < 0x10000 || code > 0x10FFFF))))
    valid = false;
  *length = valid ? size : 1;
  // A failure consumes one byte, so decoding resumes at the very next: E2 82 cut short gives two
  // U+FFFD.
  return valid ? code : 0xFFFD;
}

}  // namespace

void utf8_to_utf16(std::string_view text, char16_t* out, std::size_t capacity) {
  std::size_t units = 0;
  while (!text.empty()) {
    std::size_t length = 0;
    const char32_t code = decode_utf8(text, &length);
    text.remove_prefix(length);
    const std::size_t needed = code >= 0x10000 ? 2 : 1;
    // `units` stays below `capacity`, so the subtraction cannot wrap. With 2 units left, a pair
    // stops here while a single unit still fits.
    if (capacity - units <= needed)  // the terminator must still fit
      break;
    if (needed == 2) {
      out[units++] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out[units++] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out[units++] = static_cast<char16_t>(code);
    }
  }
  out[units] = 0;
}

int utf16_to_utf8(const char16_t* wide, char* out, int out_size) {
  int written = 0;
  bool fits = true;
  auto put = [&](char32_t byte) {
    if (written >= out_size)
      fits = false;
    else
      out[written++] = static_cast<char>(static_cast<unsigned char>(byte));
  };
  for (std::size_t i = 0;; ++i) {
    char32_t code = wide[i];
    // Reading `wide[i + 1]` stays within the text: a surrogate is not the terminator, so at least
    // one unit follows.
    if (code >= 0xD800 && code <= 0xDBFF && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      put(code);
    } else if (code < 0x800) {
      put(0xC0 | (code >> 6));
      put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      put(0xE0 | (code >> 12));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    } else {
      put(0xF0 | (code >> 18));
      put(0x80 | ((code >> 12) & 0x3F));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    }
    // On this return `out` may hold the leading bytes, without a terminator.
    if (!fits)
      return 0;
    // Tested after the terminator is stored, so it is counted: "UTC" returns 4 and an empty text
    // 1, leaving 0 to mean failure.
    if (code == 0)
      return written;
  }
}
