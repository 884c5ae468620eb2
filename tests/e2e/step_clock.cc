// Preloaded into tolvex by the end-to-end tests: a wall clock that starts at
// the second given in STEP_CLOCK_START (seconds since the epoch, negative
// before 1970) and moves on by STEP_CLOCK_STEP seconds (default 1) at every
// reading, whichever call reads it. With STEP_CLOCK_STEP=0 it is a frozen
// clock. With STEP_CLOCK_FAIL=1 it is a clock that cannot be read: every
// reading fails with EINVAL (time() returns -1). The other clocks are the
// system's.
//
// libfaketime offers such a clock too, but keeps its count in a semaphore and
// a shared-memory object named after the process id, and silently gives the
// real time when a process that ended without removing them had the same id.
// This one keeps its count in the process. It also stands in for the 64-bit
// time calls of a 32-bit C library (__clock_gettime64 and kin, which a
// program built with 64-bit time calls instead), where libfaketime does not,
// and builds for any target the project does.
//
// Built without 64-bit time (tests/CMakeLists.txt), so that the plain names
// are the C library's plain entry points; the 64-bit ones are declared here.
#include <errno.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {

long long readings = 0;

long long next_second() {
  const char* start = std::getenv("STEP_CLOCK_START");
  const char* step = std::getenv("STEP_CLOCK_STEP");
  return (start ? std::atoll(start) : 0) +
         (step ? std::atoll(step) : 1) * readings++;
}

bool is_wall_clock(clockid_t clock) {
  return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE;
}

// Whether the wall clock cannot be read; errno is then set as a failed
// reading sets it.
bool fails() {
  const char* fail = std::getenv("STEP_CLOCK_FAIL");
  if (fail == nullptr || std::atoi(fail) == 0)
    return false;
  errno = EINVAL;
  return true;
}

// The 32-bit C library's records of 64-bit time. The nanoseconds share their
// eight bytes with padding, on the one side or the other by byte order: zero
// nanoseconds are all eight bytes zero either way.
struct Timespec64 {
  std::int64_t seconds;
  std::int64_t nanoseconds_and_padding;
};
struct Timeval64 {
  std::int64_t seconds;
  std::int64_t microseconds;
};

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* now) noexcept {
  if (!is_wall_clock(clock))
    return static_cast<int>(syscall(SYS_clock_gettime, clock, now));
  if (fails())
    return -1;
  now->tv_sec = static_cast<std::time_t>(next_second());
  now->tv_nsec = 0;
  return 0;
}

extern "C" int gettimeofday(timeval* now, void* /*zone*/) noexcept {
  if (fails())
    return -1;
  now->tv_sec = static_cast<std::time_t>(next_second());
  now->tv_usec = 0;
  return 0;
}

extern "C" std::time_t time(std::time_t* now) noexcept {
  if (fails())
    return static_cast<std::time_t>(-1);
  const std::time_t second = static_cast<std::time_t>(next_second());
  if (now != nullptr)
    *now = second;
  return second;
}

// Only 32-bit C libraries have these; elsewhere nothing calls them.
extern "C" int __clock_gettime64(clockid_t clock, Timespec64* now) noexcept {
  if (!is_wall_clock(clock)) {
#ifdef SYS_clock_gettime64
    return static_cast<int>(syscall(SYS_clock_gettime64, clock, now));
#else
    return static_cast<int>(syscall(SYS_clock_gettime, clock, now));
#endif
  }
  if (fails())
    return -1;
  now->seconds = next_second();
  now->nanoseconds_and_padding = 0;
  return 0;
}

extern "C" int __gettimeofday64(Timeval64* now, void* /*zone*/) noexcept {
  if (fails())
    return -1;
  now->seconds = next_second();
  now->microseconds = 0;
  return 0;
}

extern "C" std::int64_t __time64(std::int64_t* now) noexcept {
  if (fails())
    return -1;
  const std::int64_t second = next_second();
  if (now != nullptr)
    *now = second;
  return second;
}
