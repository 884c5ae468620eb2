#include "cmdline/fatal.h"

#include <cstdlib>

#include "platform/console.h"

void fatal_error(std::string_view message) {
  put_error("Error: ");
  put_error(message);
  put_error("\n");
  std::exit(1);
}
