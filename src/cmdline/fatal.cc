/*
 * A single text is passed on as a span of one, so only one function writes and exits.
 */
#include "cmdline/fatal.h"

#include <cstdlib>

#include "platform/console.h"

void fatal_error(std::string_view message) {
  fatal_error(std::span<const std::string_view>(&message, 1));
}

void fatal_error(std::span<const std::string_view> message) {
  put_error("Error: ");
  for (std::string_view piece : message)
    put_error(piece);
  put_error("\n");
  std::exit(1);
}
