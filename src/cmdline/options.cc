#include "cmdline/options.h"

#include <cstring>

int option_ordinal = 1;

char next_option(int argc, const char* const argv[], const char* option_letters,
                 std::string& option_argument) {
  option_argument.clear();
  int i = 1;
  std::size_t p = 1;
  for (int k = 1; i < argc && argv[i][0] == '-'; ++k) {
    const char* element = argv[i];
    const char c = element[p];
    // strchr also finds the terminator, so a lone "-" meets a known letter
    // that takes no text: the end.
    const char* letter = std::strchr(option_letters, c);
    const bool takes_text = letter != nullptr && c != '\0' && letter[1] == ':';
    const bool last_in_element = c == '\0' || element[p + 1] == '\0';
    if (takes_text) {
      if (k == option_ordinal) {
        ++option_ordinal;
        if (!last_in_element)
          option_argument = element + p + 1;
        else if (i + 1 < argc)
          option_argument = argv[i + 1];
        return c;
      }
      i += last_in_element ? 2 : 1;
      p = 1;
    } else {
      if (k == option_ordinal) {
        ++option_ordinal;
        return letter != nullptr ? c : '?';
      }
      if (last_in_element) {
        ++i;
        p = 1;
      } else {
        ++p;
      }
    }
  }
  return '\0';
}
