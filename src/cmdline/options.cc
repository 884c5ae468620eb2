#include "cmdline/options.h"

int option_ordinal = 1;

namespace {

// An option occurrence's place: the letter at `character` of argv[element],
// numbered `ordinal`.
struct Place {
  int element;
  int character;
  int ordinal;
};

constexpr Place kFirstOption = {1, 1, 1};

// The vector of the previous call, and the place its next occurrence starts.
struct Scan {
  const char* const* argv = nullptr;
  int argc = 0;
  Place next = kFirstOption;
};

Scan last_scan;

// The letter's entry in `letters`, or null. The terminator is not a letter.
const char* find_letter(const char* letters, char letter) {
  for (; *letters != '\0'; ++letters)
    if (*letters == letter)
      return letters;
  return nullptr;
}

}  // namespace

char next_option(int argc, const char* const argv[], const char* option_letters,
                 std::string_view& option_argument) {
  option_argument = {};
  Place at = kFirstOption;
  if (last_scan.argv == argv && last_scan.argc == argc &&
      last_scan.next.ordinal == option_ordinal)
    at = last_scan.next;

  for (;;) {
    if (at.element >= argc || argv[at.element][0] != '-') {
      last_scan = {argv, argc, {at.element, 1, option_ordinal}};
      return '\0';
    }
    const char* element = argv[at.element];
    const char letter = element[at.character];
    const bool ends_element =
        letter == '\0' || element[at.character + 1] == '\0';
    const char* entry = find_letter(option_letters, letter);
    const bool takes_text = entry != nullptr && entry[1] == ':';

    // What the occurrence yields, and where the next one starts.
    char result = entry != nullptr ? letter : '?';
    std::string_view text;
    Place next = {at.element + 1, 1, at.ordinal + 1};
    if (letter == '\0') {
      result = '\0';  // a lone "-": the end of the options
    } else if (takes_text && !ends_element) {
      text = element + at.character + 1;
    } else if (takes_text) {
      if (at.element + 1 < argc)
        text = argv[at.element + 1];
      next.element = at.element + 2;
    } else if (!ends_element) {
      next = {at.element, at.character + 1, at.ordinal + 1};
    }

    if (at.ordinal == option_ordinal) {
      ++option_ordinal;
      option_argument = text;
      last_scan = {argv, argc, next};
      return result;
    }
    at = next;
  }
}
