// Standard output and standard error on descriptors (console-posix.cc),
// through a stand-in for write(2) that answers each call as a test's script
// says: a write interrupted by a signal is tried again, a short one goes on
// with the rest, and one that fails or takes nothing at all (returns 0) is a
// failed write, not a reason to try for ever. End to end the writes are
// interrupted by a preloaded library (tests/e2e/interrupted_write.cc), which
// cannot make a write return 0 without making every write do so.
//
// A failed write stays with the process for good: each case runs in a
// process of its own (a death test's).
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace {

// What one call of write(2) does: fails with `error`, or, when that is 0,
// takes up to `most` bytes (none: it returns 0).
struct WriteAnswer {
  int error;
  std::size_t most;
};

constexpr WriteAnswer kInterrupted = {EINTR, 0};
constexpr WriteAnswer kNothing = {0, 0};
constexpr WriteAnswer kAll = {0, static_cast<std::size_t>(-1)};

// The stand-in's state. While it is not active, every call goes to the
// kernel.
struct {
  bool active = false;
  const WriteAnswer* script = nullptr;
  std::size_t script_size = 0;
  std::size_t calls = 0;
  std::string taken;  // what the calls took
} writes;

}  // namespace

// Stands in for the C library's write in this program, the console layer's
// calls included, for standard output and standard error. A call past the
// end of the script ends the process with status 2: the layer tried again
// where it should have given up.
extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
  if (!writes.active || (fd != STDOUT_FILENO && fd != STDERR_FILENO))
    return syscall(SYS_write, fd, data, size);
  if (writes.calls == writes.script_size) {
    writes.active = false;
    std::fprintf(stderr, "write called again after %zu calls\n", writes.calls);
    std::_Exit(2);
  }
  const WriteAnswer answer = writes.script[writes.calls++];
  if (answer.error != 0) {
    errno = answer.error;
    return -1;
  }
  const std::size_t n = size < answer.most ? size : answer.most;
  writes.taken.append(static_cast<const char*>(data), n);
  return static_cast<ssize_t>(n);
}

namespace {

// A date line: the output buffer holds it until finish_output.
constexpr std::string_view kLine = "Sun Jan 03 20:06:46 2027\n";

struct ScriptCase {
  const char* name;
  std::vector<WriteAnswer> script;  // every call the writes must make
  bool finished;                    // what finish_output says
  std::size_t taken;                // bytes of kLine written
};

// Writes kLine to the stream `fd` through the stand-in, following the
// case's script; exits with status 0 when every call of the script was made
// and what happened is the case's, else says what did and exits with 1.
[[noreturn]] void write_by_script(const ScriptCase& c, int fd) {
  writes.script = c.script.data();
  writes.script_size = c.script.size();
  writes.active = true;
  bool finished = true;
  if (fd == STDOUT_FILENO) {
    put_output(kLine);
    finished = finish_output();
  } else {
    put_error(kLine);  // its failures are ignored: nothing to say
  }
  writes.active = false;
  const bool expected_finished = fd == STDOUT_FILENO ? c.finished : true;
  if (fd == STDOUT_FILENO)
    std::fprintf(stderr, "finished %d, ", finished);
  std::fprintf(stderr, "%zu calls, %zu bytes taken\n", writes.calls,
               writes.taken.size());
  std::_Exit(finished == expected_finished && writes.calls == c.script.size() &&
                     writes.taken == kLine.substr(0, c.taken)
                 ? 0
                 : 1);
}

TEST(WriteDeathTest, InterruptedShortAndEmptyWrites) {
  const std::size_t all = kLine.size();
  const ScriptCase cases[] = {
      {"taken at once", {kAll}, true, all},
      {"interrupted, then taken", {kInterrupted, kAll}, true, all},
      {"interrupted twice", {kInterrupted, kInterrupted, kAll}, true, all},
      {"short, then the rest", {{0, 10}, kAll}, true, all},
      {"short, interrupted, the rest",
       {{0, 10}, kInterrupted, {0, 1}, kAll},
       true,
       all},
      // A write that returns 0 has taken nothing: a failure, or the loop
      // would ask again for ever.
      {"interrupted, then nothing", {kInterrupted, kNothing}, false, 0},
      {"short, interrupted, nothing",
       {{0, 10}, kInterrupted, kNothing},
       false,
       10},
      {"refused", {{EIO, 0}}, false, 0},
      {"short, then refused", {{0, 10}, {ENOSPC, 0}}, false, 10},
  };
  for (const ScriptCase& c : cases) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
      SCOPED_TRACE(std::string(c.name) + (fd == STDOUT_FILENO
                                              ? ", standard output"
                                              : ", standard error"));
      EXPECT_EXIT(write_by_script(c, fd), ::testing::ExitedWithCode(0), "");
    }
  }
}

}  // namespace
