// Running out of memory takes the program's one error path.
//
// tolvex is built without exceptions: linking the exception runtime makes
// every start dearer, whether anything throws or not, by more than the
// start-up budgets of bench/run.sh leave room for. So the global allocation
// functions are replaced, and so are the hooks through which the standard
// library reports its errors (libstdc++ documents them as replaceable for
// builds without exceptions). None of them returns. The test
// no_exception_runtime (cmake/check-no-exceptions.cmake) fails when the
// runtime comes back into the program.

#include <cstdlib>
#include <new>

#include "cmdline/fatal.h"

void* operator new(std::size_t size) {
  if (void* block = std::malloc(size != 0 ? size : 1))
    return block;
  fatal_error("malloc failed");
}

void operator delete(void* block) noexcept {
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace std {

// A text longer than the library can hold is memory that cannot be had.
void __throw_length_error(const char*) {
  fatal_error("malloc failed");
}

void __throw_bad_alloc() {
  fatal_error("malloc failed");
}

void __throw_bad_array_new_length() {
  fatal_error("malloc failed");
}

// The program never asks for a position outside a text or builds one from a
// null pointer; these would be its own faults.
void __throw_logic_error(const char*) {
  fatal_error("internal error");
}

void __throw_out_of_range_fmt(const char*, ...) {
  fatal_error("internal error");
}

}  // namespace std
