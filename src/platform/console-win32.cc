// Standard output and standard error through the C runtime's stdio, which
// writes them in text mode. See console.h.

#include <cstdio>

#include "platform/console.h"

void put_output(std::string_view text) {
  if (!text.empty())
    std::fwrite(text.data(), 1, text.size(), stdout);
}

bool finish_output() {
  // The runtime's fclose may report success although its final flush
  // failed, so the flush and the stream's error state are checked first.
  const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
  return std::fclose(stdout) == 0 && flushed;
}

void put_error(std::string_view text) {
  if (!text.empty())
    std::fwrite(text.data(), 1, text.size(), stderr);
}
