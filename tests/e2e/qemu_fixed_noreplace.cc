// Preloaded by the end-to-end tests into 32-bit Wine's loader where
// qemu-i386 runs it (a kernel that runs no 32-bit code): a start of Wine
// then takes a tenth of the CPU time it otherwise does.
//
// At start-up Wine reserves the 32-bit address space for itself, asking
// mmap for each range with MAP_FIXED_NOREPLACE and halving whatever range it
// is refused, down to 64 KiB pieces. qemu 7.2 takes that flag as a mere
// hint: for a range beyond the guest address space it has set aside
// (QEMU_RESERVED_VA, tests/wine.env) it scans its page table downward from
// the top for a free range elsewhere, which Wine then unmaps again. Above
// that space lies nearly 2 GiB, some 65,000 such calls, about 3 s of CPU at
// every start. Here a range that ends beyond the guest address space is
// refused at once, as the kernel refuses one beyond a process's address
// space (ENOMEM): Wine reserves just what it did before, only sooner.
// Every other call, and every call where QEMU_RESERVED_VA is not set, goes
// to the C library unchanged.
//
// Wine's ntdll maps memory through mmap64, the one entry point stood in for.
//
// Wine hands its environment on to the programs it starts, among them its
// console, a 64-bit program whose C library would complain of a 32-bit
// library to preload on the screen. So the library takes itself out of
// LD_PRELOAD, and the programs Wine starts run without it; but only when it
// first refuses a range: the loader starts itself again before it reserves
// its address space, and the library must come along, while once the space
// is reserved it starts itself no more.
#include <dlfcn.h>
#include <sys/mman.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using Mmap64 = void* (*)(void*, size_t, int, int, int, off64_t);

// The end of the guest address space: QEMU_RESERVED_VA as qemu reads it
// (decimal, or hexadecimal after 0x); 0 when unset or unreadable.
unsigned long long guest_address_space_end() {
  const char* text = std::getenv("QEMU_RESERVED_VA");
  if (text == nullptr)
    return 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 0);
  return (end != text && *end == '\0' && value != ULLONG_MAX) ? value : 0;
}

// Both are set as the library is loaded, before the loader it is preloaded
// into runs any code of its own (so with no lock, and no C++ runtime).
const unsigned long long guest_space_end = guest_address_space_end();
const auto next_mmap64 = reinterpret_cast<Mmap64>(dlsym(RTLD_NEXT, "mmap64"));

// Sets LD_PRELOAD to its entries (each ends at a colon or a space) but this
// library's own path; leaves it as it is when the rest would not fit.
void leave_the_environment() {
  Dl_info self{};
  const char* list = std::getenv("LD_PRELOAD");
  if (list == nullptr || dladdr(&guest_space_end, &self) == 0 ||
      self.dli_fname == nullptr)
    return;
  const std::size_t own = std::strlen(self.dli_fname);
  char rest[4096];
  std::size_t used = 0;
  for (const char* entry = list; *entry != '\0';) {
    const std::size_t length = std::strcspn(entry, ": ");
    if (length > 0 &&
        !(length == own && std::strncmp(entry, self.dli_fname, own) == 0)) {
      if (length + 2 > sizeof rest - used)
        return;
      if (used > 0)
        rest[used++] = ':';
      std::memcpy(rest + used, entry, length);
      used += length;
    }
    entry += length;
    if (*entry != '\0')
      ++entry;
  }
  rest[used] = '\0';
  if (used == 0)
    unsetenv("LD_PRELOAD");
  else
    setenv("LD_PRELOAD", rest, 1);
}

}  // namespace

extern "C" void* mmap64(void* address, size_t length, int protection, int flags,
                        int fd, off64_t offset) noexcept {
  const unsigned long long range_end =
      static_cast<unsigned long long>(
          reinterpret_cast<std::uintptr_t>(address)) +
      length;
  if ((flags & MAP_FIXED_NOREPLACE) != 0 && guest_space_end != 0 &&
      range_end > guest_space_end) {
    // Wine reserves its space before it starts a thread: no lock is needed.
    static bool left = false;
    if (!left) {
      left = true;
      leave_the_environment();
    }
    errno = ENOMEM;
    return MAP_FAILED;
  }
  return next_mmap64(address, length, protection, flags, fd, offset);
}
