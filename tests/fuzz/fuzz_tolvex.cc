// libFuzzer target: the option scanner and the renderer on any argument
// vector, with the clock and zone of the stand-in platform; the line goes to
// the test console.
//
// The input is split at NUL bytes into at most four elements, argv[0] to
// argv[3]. The main check: at every call, the scanner, which resumes where
// its previous call stopped, gives the same result, text and option_ordinal
// as a model of its meaning that walks again from the first argument
// (model_next_option). Also checked on every input:
//   - the scanner ends (end, '?' or another non-option result) within as many
//     calls as the vector has characters, plus two;
//   - option_ordinal never goes down;
//   - only 'f' comes with a text;
//   - the line written is the plain reading of the format: each literal
//     byte, each directive's text for the stand-in's instant, and a line
//     feed.
// The first bytes of the input also serve as a clock of any field values, so
// that out-of-range fields run through the sanitizers.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/options.h"
#include "render/date_line.h"
#include "test_console.h"

namespace {

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// The stand-in's local clock: Monday 5 January 2004, 09:07:03.
constexpr SYSTEMTIME kNow{2004, 1, 1, 5, 9, 7, 3, 0};

std::string_view directive_text(char letter, bool utc) {
  switch (letter) {
    case 'a': return "Mon";
    case 'A': return "Monday";
    case 'b': return "Jan";
    case 'B': return "January";
    case 'C': return "20";
    case 'd': return "05";
    case 'e': return "5";
    case 'H': return "09";
    case 'I': return "09";
    case 'm': return "01";
    case 'M': return "07";
    case 'n': return "\n";
    case 'p': return "a.m.";
    case 'P': return "AM";
    case 'S': return "03";
    case 't': return "\t";
    case 'w': return "1";
    case 'y': return "04";
    case 'Y': return "2004";
    case 'Z': return utc ? "GMT" : "Std Zone";
    default: return {};
  }
}

// The scanner's meaning, walked again from the first argument at each call.
char model_next_option(int argc, const char* const argv[], int& ordinal,
                       std::string_view& text) {
  text = {};
  int i = 1;
  std::size_t p = 1;
  for (int k = 1; i < argc && argv[i][0] == '-'; ++k) {
    const char c = argv[i][p];
    const bool takes_text = c == 'f';
    const bool known = c == 'f' || c == 'u' || c == ':' || c == '\0';
    const bool last = c == '\0' || argv[i][p + 1] == '\0';
    if (k == ordinal) {
      ++ordinal;
      if (takes_text && !last)
        text = argv[i] + p + 1;
      else if (takes_text && i + 1 < argc)
        text = argv[i + 1];
      return known ? c : '?';
    }
    if (takes_text) {
      i += last ? 2 : 1;
      p = 1;
    } else if (last) {
      ++i;
      p = 1;
    } else {
      ++p;
    }
  }
  return '\0';
}

std::string plain_reading(std::string_view format, bool utc) {
  std::string line;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      line += format[i];
    } else if (i + 1 < format.size()) {
      const char letter = format[++i];
      const std::string_view text = directive_text(letter, utc);
      line += text.empty() ? std::string_view(&format[i], 1) : text;
    }
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::vector<std::string> elements(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0)
      elements.back() += static_cast<char>(data[i]);
    else if (elements.size() == 4)
      break;
    else
      elements.emplace_back();
  }
  std::vector<const char*> argv;
  std::size_t characters = 0;
  for (const std::string& element : elements) {
    argv.push_back(element.c_str());
    characters += element.size();
  }
  argv.push_back(nullptr);
  const int argc = static_cast<int>(elements.size());

  option_ordinal = 1;
  use_utc = false;
  int model_ordinal = 1;
  std::string_view option_argument;
  std::string_view format = "%A %B %d, %Y %H:%M:%S";
  for (std::size_t calls = 1;; ++calls) {
    check(calls <= characters + 2, "the scanner ends");
    const int before = option_ordinal;
    const char result = next_option(argc, argv.data(), "f:u", option_argument);
    std::string_view model_text;
    const char model =
        model_next_option(argc, argv.data(), model_ordinal, model_text);
    check(result == model && option_argument == model_text &&
              option_ordinal == model_ordinal,
          "the scanner gives what walking again from the start gives");
    check(option_ordinal >= before, "option_ordinal only grows");
    check(result == 'f' || option_argument.empty(), "only f has a text");
    if (result == 'f')
      format = option_argument;
    else if (result == 'u')
      use_utc = true;
    else
      break;
  }

  take_output();
  write_date_line(format, kNow);
  check(take_output() == plain_reading(format, use_utc) + "\n",
        "the line is the plain reading of the format");

  SYSTEMTIME any{};
  std::memcpy(&any, data, size < sizeof any ? size : sizeof any);
  write_date_line(format, any);
  take_output();
  return 0;
}
