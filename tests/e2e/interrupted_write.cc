// Preloaded into tolvex by the end-to-end tests: every write to standard
// output or standard error is first interrupted by a signal (it fails with
// EINTR, having written nothing), and the retry writes at most 100 bytes, as
// a write to a pipe does when a signal arrives part way through.
//
// With INTERRUPTED_WRITE_FAIL_OVER=N in the environment it does something
// else: every write to standard output of more than N bytes fails with ENOSPC,
// having written nothing, and every other write goes through, as on a disk
// with room for small writes only. A failure that the writes after it would
// hide shows so.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace {

bool interrupted = false;

// The N of INTERRUPTED_WRITE_FAIL_OVER; false when it is not set.
bool fail_over(std::size_t* limit) {
  const char* text = std::getenv("INTERRUPTED_WRITE_FAIL_OVER");
  if (text == nullptr || *text == '\0')
    return false;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0')
    std::abort();  // a test's mistake: stop rather than guess
  *limit = static_cast<std::size_t>(value);
  return true;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
  std::size_t limit = 0;
  if (fail_over(&limit)) {
    if (fd == STDOUT_FILENO && size > limit) {
      errno = ENOSPC;
      return -1;
    }
  } else if (fd == STDOUT_FILENO || fd == STDERR_FILENO) {
    interrupted = !interrupted;
    if (interrupted) {
      errno = EINTR;
      return -1;
    }
    if (size > 100)
      size = 100;
  }
  return syscall(SYS_write, fd, data, size);
}
