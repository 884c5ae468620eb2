// Preloaded into tolvex by the end-to-end tests: every allocation fails, as
// when no memory is to be had. tolvex allocates nothing, so its output must
// not change; the C library's own allocations fail too (for a zone, it may
// then fall back to UTC).
#include <errno.h>

#include <cstddef>

namespace {

void* none() {
  errno = ENOMEM;
  return nullptr;
}

}  // namespace

extern "C" void* malloc(std::size_t) noexcept {
  return none();
}

extern "C" void* calloc(std::size_t, std::size_t) noexcept {
  return none();
}

extern "C" void* realloc(void*, std::size_t) noexcept {
  return none();
}

extern "C" void* aligned_alloc(std::size_t, std::size_t) noexcept {
  return none();
}

extern "C" void* memalign(std::size_t, std::size_t) noexcept {
  return none();
}

extern "C" void* valloc(std::size_t) noexcept {
  return none();
}

extern "C" void* pvalloc(std::size_t) noexcept {
  return none();
}

extern "C" int posix_memalign(void**, std::size_t, std::size_t) noexcept {
  return ENOMEM;
}
