#include "cmdline/fatal.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

void fatal_error(std::string_view message) {
  // A message is at most a few kilobytes; the cap only keeps the cast sound.
  const int length =
      message.size() > INT_MAX ? INT_MAX : static_cast<int>(message.size());
  std::fprintf(stderr, "Error: %.*s\n", length, message.data());
  std::exit(1);
}
