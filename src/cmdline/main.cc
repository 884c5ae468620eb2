// tolvex: prints the current date and time as one line.
//
//   tolvex [-f format_string] [-u]
//
// The line follows the default format, or format_string; -u reads the clock
// as UTC. Any other command line ends with the usage message on standard
// error and exit status 1.

#include <new>
#include <string>

#include "cmdline/fatal.h"
#include "cmdline/options.h"
#include "cmdline/usage.h"
#include "render/date_line.h"

#ifdef _WIN32
// The start-up code splits the command line into argv and must not expand
// wildcards: "tolvex -f *" prints "*", whatever lies in the current folder.
int _dowildcard = 0;
#endif

namespace {

constexpr const char* option_letters = "f:u";
constexpr std::string_view default_format = "%A %B %d, %Y %H:%M:%S";

// At most three arguments may follow the program name, whatever they are.
constexpr int kMaxArgc = 4;

int run(int argc, const char* const argv[]) {
  compose_usage(argc >= 1 ? argv[0] : nullptr);
  if (argc < 1 || argc > kMaxArgc)
    fatal_error(usage_message);

  std::string option_argument;
  std::string format_string;
  bool have_format = false;
  for (;;) {
    switch (next_option(argc, argv, option_letters, option_argument)) {
      case '\0':
        print_date(have_format ? std::string_view(format_string)
                               : default_format);
        return 0;
      case 'f':
        format_string = option_argument;
        have_format = true;
        break;
      case 'u':
        use_utc = true;
        break;
      default:
        fatal_error(usage_message);
    }
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    fatal_error("malloc failed");
  }
}
