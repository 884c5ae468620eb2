// Preloaded into tolvex by the end-to-end tests: every allocation of 4 KiB
// or more fails, the rest go to the C library's allocator.
#include <cstddef>

extern "C" void* __libc_malloc(std::size_t size);

extern "C" void* malloc(std::size_t size) {
  return size >= 4096 ? nullptr : __libc_malloc(size);
}
