#include "cmdline/options.h"

int option_ordinal = 1;

namespace {

// Where the walk for the occurrence numbered `ordinal` of this vector starts:
// element `element`, character `position`. It is the place the previous call
// stopped; any other vector or ordinal starts from the first argument.
struct Resume {
  const char* const* argv = nullptr;
  int argc = 0;
  int ordinal = 0;
  int element = 1;
  int position = 1;
};

Resume resume;

// strchr's rule: the terminator of `letters` is found too.
const char* find_letter(const char* letters, char c) {
  for (;; ++letters) {
    if (*letters == c)
      return letters;
    if (*letters == '\0')
      return nullptr;
  }
}

}  // namespace

char next_option(int argc, const char* const argv[], const char* option_letters,
                 std::string_view& option_argument) {
  option_argument = {};
  int i = 1;
  int p = 1;
  int k = 1;
  if (resume.argv == argv && resume.argc == argc &&
      resume.ordinal == option_ordinal) {
    i = resume.element;
    p = resume.position;
    k = option_ordinal;
  }
  // Records where the walk for the next ordinal starts, and the result.
  auto stop_at = [&](int element, int position, char result) {
    resume = {argv, argc, option_ordinal, element, position};
    return result;
  };

  for (; i < argc && argv[i][0] == '-'; ++k) {
    const char* element = argv[i];
    const char c = element[p];
    const char* letter = find_letter(option_letters, c);
    const bool takes_text = letter != nullptr && c != '\0' && letter[1] == ':';
    const bool last_in_element = c == '\0' || element[p + 1] == '\0';
    if (takes_text) {
      const int next = last_in_element ? i + 2 : i + 1;
      if (k == option_ordinal) {
        ++option_ordinal;
        if (!last_in_element)
          option_argument = element + p + 1;
        else if (i + 1 < argc)
          option_argument = argv[i + 1];
        return stop_at(next, 1, c);
      }
      i = next;
      p = 1;
    } else {
      const int next_element = last_in_element ? i + 1 : i;
      const int next_position = last_in_element ? 1 : p + 1;
      if (k == option_ordinal) {
        ++option_ordinal;
        return stop_at(next_element, next_position,
                       letter != nullptr ? c : '?');
      }
      i = next_element;
      p = next_position;
    }
  }
  return stop_at(i, 1, '\0');
}
