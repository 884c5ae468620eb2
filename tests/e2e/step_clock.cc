// Preloaded into tolvex by the end-to-end tests: a wall clock that starts at
// the second given in STEP_CLOCK_START (seconds since the epoch) and moves on
// by one second at every reading, whichever call reads it. The other clocks
// are the system's.
//
// libfaketime offers such a clock too, but keeps its count in a semaphore and
// a shared-memory object named after the process id, and silently gives the
// real time when a process that ended without removing them had the same id.
// This one keeps its count in the process.
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace {

long long readings = 0;

std::time_t next_second() {
  const char* start = std::getenv("STEP_CLOCK_START");
  return static_cast<std::time_t>((start ? std::atoll(start) : 0) + readings++);
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* now) noexcept {
  if (clock != CLOCK_REALTIME && clock != CLOCK_REALTIME_COARSE)
    return static_cast<int>(syscall(SYS_clock_gettime, clock, now));
  now->tv_sec = next_second();
  now->tv_nsec = 0;
  return 0;
}

extern "C" int gettimeofday(timeval* now, void* /*zone*/) noexcept {
  now->tv_sec = next_second();
  now->tv_usec = 0;
  return 0;
}

extern "C" std::time_t time(std::time_t* now) noexcept {
  const std::time_t second = next_second();
  if (now != nullptr)
    *now = second;
  return second;
}
