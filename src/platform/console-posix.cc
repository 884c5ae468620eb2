// Standard output and standard error on file descriptors. See console.h.

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/console.h"

namespace {

char pending[kOutputBufferSize];
std::size_t pending_size = 0;
bool output_failed = false;

// Writes all of `text` to `fd`; false when the descriptor refuses.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes `text` to standard output, unless a write of it failed before:
// after a failure nothing more is written, so the output has no gap in it.
void write_output(std::string_view text) {
  if (!output_failed && !write_all(STDOUT_FILENO, text))
    output_failed = true;
}

void flush_pending() {
  if (pending_size != 0)
    write_output(std::string_view(pending, pending_size));
  pending_size = 0;
}

}  // namespace

void put_output(std::string_view text) {
  if (text.size() > sizeof pending - pending_size)
    flush_pending();
  if (text.size() >= sizeof pending) {
    write_output(text);
    return;
  }
  // A local index: a char store may alias pending_size, which would make the
  // compiler reload and store it for every byte.
  std::size_t end = pending_size;
  for (char c : text)
    pending[end++] = c;
  pending_size = end;
}

bool finish_output() {
  flush_pending();
  // Everything was handed to the system by write(2), which reported any
  // failure; there is no buffer left for close() to flush.
  return !output_failed;
}

void put_error(std::string_view text) {
  write_all(STDERR_FILENO, text);
}
