// The current zone's data, found where the C library looks for them. See
// zone_data.h.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/zone_data/zone_data.h"
#ifdef __GLIBC__
#include <sys/auxv.h>
#endif

#include <cstdlib>
#include <string_view>

namespace {

enum class FileRead { kRead, kMissing, kUnusable };

// Whether the open file `fd` is a regular file; false when that cannot be
// told (a kernel without statx, say). statx's record is the same on every
// architecture, where struct stat is not the kernel's on a 32-bit target
// with 64-bit time.
bool is_regular_file(long fd) {
  struct statx status {};
  return syscall(SYS_statx, fd, "", AT_EMPTY_PATH, STATX_TYPE, &status) == 0 &&
         (status.stx_mask & STATX_TYPE) != 0 && S_ISREG(status.stx_mode);
}

// Reads the whole of a file into `buffer`: kMissing when it cannot be
// opened (the C library could not open it either), kUnusable when it is not
// a regular file, cannot be read or does not fit. Nothing waits: the open
// does not wait for a FIFO's writer or a device, and only a regular file is
// read, whose end a read always reaches. The calls go through syscall():
// the dynamic linker binds one function then, not four.
FileRead read_file(const char* path, unsigned char* buffer,
                   std::size_t capacity, std::size_t* size) {
  const long fd = syscall(SYS_openat, AT_FDCWD, path,
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return FileRead::kMissing;
  std::size_t got = 0;
  bool ok = is_regular_file(fd);
  while (ok) {
    if (got == capacity) {
      unsigned char extra;
      ok = syscall(SYS_read, fd, &extra, 1) == 0;
      break;
    }
    const long n = syscall(SYS_read, fd, buffer + got, capacity - got);
    if (n < 0)
      ok = false;
    if (n <= 0)
      break;
    got += static_cast<std::size_t>(n);
  }
  syscall(SYS_close, fd);
  *size = got;
  return ok ? FileRead::kRead : FileRead::kUnusable;
}

std::size_t length_of(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0')
    ++length;
  return length;
}

bool starts_with(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix)
    if (*text != *prefix)
      return false;
  return true;
}

bool contains(const char* text, const char* part) {
  for (; *text != '\0'; ++text)
    if (starts_with(text, part))
      return true;
  return false;
}

// Appends `text` to the path in `out` at `*length`; false when it does not
// fit with its terminator.
bool append(const char* text, char* out, std::size_t capacity,
            std::size_t* length) {
  for (; *text != '\0'; ++text) {
    if (*length + 1 >= capacity)
      return false;
    out[(*length)++] = *text;
  }
  out[*length] = '\0';
  return true;
}

}  // namespace

ZoneData read_current_zone(unsigned char* buffer) {
  ZoneData zone;
#ifdef __GLIBC__
  const char* tz = std::getenv("TZ");
  if (tz != nullptr && *tz == '\0')
    tz = "Universal";
  if (tz != nullptr && *tz == ':')
    ++tz;
  const char* name = tz == nullptr ? kSystemZoneFile : tz;
  char path[4096];
  std::size_t length = 0;
  path[0] = '\0';
  if (contains(name, "../") && getauxval(AT_SECURE) != 0)
    return zone;
  if (*name != '/') {
    const char* directory = std::getenv("TZDIR");
    if (directory == nullptr || *directory == '\0')
      directory = kZoneFolder;
    if (!append(directory, path, sizeof path, &length) ||
        !append("/", path, sizeof path, &length))
      return zone;
  } else if (tz != nullptr) {
    const bool in_zone_folder =
        starts_with(name, kZoneFolder) && name[sizeof kZoneFolder - 1] == '/';
    if (!in_zone_folder && getauxval(AT_SECURE) != 0)
      return zone;
  }
  if (*name == '\0' || !append(name, path, sizeof path, &length))
    return zone;
  std::size_t size = 0;
  switch (read_file(path, buffer, kZoneFileCapacity, &size)) {
    case FileRead::kRead:
      if (read_zone_file(buffer, size, &zone.file)) {
        zone.kind = ZoneData::kFile;
        return zone;
      }
      break;
    case FileRead::kUnusable: return zone;
    case FileRead::kMissing: break;
  }
  // No file, or none that is a zone file: TZ is a rule text; an unset TZ,
  // or one naming the system zone's file, is UTC.
  zone.kind = ZoneData::kRule;
  if (tz == nullptr || (starts_with(tz, kSystemZoneFile) &&
                        tz[sizeof kSystemZoneFile - 1] == '\0'))
    zone.rule_text = "UTC0";
  else
    zone.rule_text = std::string_view(tz, length_of(tz));
#else
  (void)buffer;
#endif
  return zone;
}
