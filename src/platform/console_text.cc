// See console_text.h.

#include "platform/console_text.h"

std::size_t utf8_character_length(std::string_view text) {
  const auto first = static_cast<unsigned char>(text.front());
  if (first < 0xC0)  // ASCII, or a continuation byte alone
    return 1;
  const std::size_t wanted = first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
  std::size_t length = 1;
  for (; length < wanted; ++length) {
    // The bytes fit but run out: E2 82 gives 3, more than the size, which tells the caller the
    // character is cut.
    if (length == text.size())
      return wanted;
    // A byte that does not continue the character is left for the next one: E2 41 gives 1.
    if ((static_cast<unsigned char>(text[length]) & 0xC0) != 0x80)
      break;
  }
  return length;
}

bool took_all(bool succeeded, unsigned long written, unsigned long wanted) {
  return succeeded && written == wanted;
}
