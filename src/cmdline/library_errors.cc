// The standard library's errors take the program's one error path.
//
// tolvex is built without exceptions: linking the exception runtime makes
// every start dearer, whether anything throws or not, by more than the
// start-up budgets of bench/run.sh leave room for. So the hooks through
// which the standard library reports the errors tolvex could meet are
// replaced (libstdc++ documents them as replaceable for builds without
// exceptions); none of them returns. tolvex allocates nothing, so of the
// library's errors only those of a text view remain: a position outside a
// text (string_view::substr). The program never asks for one; it would be
// its own fault. An optimised build proves that and calls no hook; a build
// that does not (no optimisation) still links no exception runtime. The
// test no_exception_runtime (cmake/check-no-exceptions.cmake) fails when the
// runtime comes back into the program.

#include "cmdline/fatal.h"

namespace std {

void __throw_logic_error(const char*) {
  fatal_error("internal error");
}

void __throw_out_of_range_fmt(const char*, ...) {
  fatal_error("internal error");
}

}  // namespace std
