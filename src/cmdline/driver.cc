#include "cmdline/driver.h"

#include <string_view>

#include "cmdline/fatal.h"
#include "cmdline/options.h"
#include "cmdline/usage.h"
#include "render/date_line.h"

namespace {

constexpr const char* option_letters = "f:u";
constexpr std::string_view default_format = "%A %B %d, %Y %H:%M:%S";

// At most three arguments may follow the program name, whatever they are.
constexpr int kMaxArgc = 4;

// The program name is cut for the usage message only when it is needed:
// cutting it on every run would be a measurable share of the start-up cost.
[[noreturn]] void usage_error(int argc, const char* const argv[]) {
  fatal_error(usage_message(argc >= 1 ? argv[0] : nullptr));
}

}  // namespace

int run_tolvex(int argc, const char* const argv[]) {
  if (argc < 1 || argc > kMaxArgc)
    usage_error(argc, argv);

  // Texts are views into argv, which lives as long as the process: no copy
  // is needed, and none can fail.
  std::string_view option_argument;
  std::string_view format_string = default_format;
  for (;;) {
    switch (next_option(argc, argv, option_letters, option_argument)) {
      case '\0':
        switch (print_date(format_string)) {
          case PrintedDate::kPrinted: break;
          case PrintedDate::kWriteFailed: fatal_error("write failed");
          case PrintedDate::kClockUnreadable: fatal_error("clock unreadable");
          case PrintedDate::kClockOutOfRange: fatal_error("clock out of range");
        }
        return 0;
      case 'f': format_string = option_argument; break;
      case 'u': use_utc = true; break;
      default: usage_error(argc, argv);
    }
  }
}
