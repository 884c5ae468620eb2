// Preloaded into tolvex by the end-to-end tests: every write to standard
// output or standard error is first interrupted by a signal (it fails with
// EINTR, having written nothing), and the retry writes at most 100 bytes, as
// a write to a pipe does when a signal arrives part way through.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace {

bool interrupted = false;

}  // namespace

extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
  if (fd == STDOUT_FILENO || fd == STDERR_FILENO) {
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
