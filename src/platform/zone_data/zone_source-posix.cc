// The current zone's data, found where the C library looks for them. See
// zone_data.h.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/zone_data/zone_data.h"
#ifdef __GLIBC__
#include <sys/auxv.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

enum class FileRead { kRead, kMissing, kUnusable };

// Reads the whole of a file into `buffer`: kMissing when it cannot be
// opened (the C library could not open it either), kUnusable when it is not
// a regular file, cannot be read or does not fit. Nothing waits: the open
// does not wait for a FIFO's writer or a device, and only a regular file is
// read, whose end a read always reaches.
FileRead read_file(const char* path, unsigned char (&buffer)[kZoneFileCapacity],
                   std::size_t* size) {
  constexpr std::size_t capacity = sizeof buffer;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return FileRead::kMissing;
  struct stat status {};
  bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  std::size_t got = 0;
  while (ok) {
    // One byte past the buffer tells a file that fills it from a larger one.
    if (got == capacity) {
      unsigned char extra;
      ok = read(fd, &extra, 1) == 0;
      break;
    }
    const ssize_t n = read(fd, buffer + got, capacity - got);
    if (n < 0)
      ok = false;
    if (n <= 0)
      break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  *size = got;
  return ok ? FileRead::kRead : FileRead::kUnusable;
}

// Whether `path` names a file in the zone folder itself.
bool in_zone_folder(std::string_view path) {
  constexpr std::string_view folder = kZoneFolder;
  return path.size() > folder.size() &&
         path.substr(0, folder.size()) == folder && path[folder.size()] == '/';
}

}  // namespace

ZoneData read_current_zone(unsigned char (&buffer)[kZoneFileCapacity]) {
  ZoneData zone;
#ifdef __GLIBC__
  const char* tz = std::getenv("TZ");
  if (tz != nullptr && *tz == '\0')
    tz = "Universal";
  if (tz != nullptr && *tz == ':')
    ++tz;
  const char* name = tz == nullptr ? kSystemZoneFile : tz;
  // A set-user-ID program reads no file that its user's TZ could point
  // anywhere but the zone folder.
  const bool secure = getauxval(AT_SECURE) != 0;
  if (secure && std::strstr(name, "../") != nullptr)
    return zone;
  if (*name == '\0')
    return zone;
  char path[4096];
  const std::size_t name_length = std::strlen(name);
  if (*name != '/') {
    const char* directory = std::getenv("TZDIR");
    if (directory == nullptr || *directory == '\0')
      directory = kZoneFolder;
    const std::size_t directory_length = std::strlen(directory);
    if (directory_length + 1 + name_length >= sizeof path)
      return zone;
    std::memcpy(path, directory, directory_length);
    path[directory_length] = '/';
    std::memcpy(path + directory_length + 1, name, name_length + 1);
  } else {
    if (tz != nullptr && secure && !in_zone_folder(name))
      return zone;
    if (name_length >= sizeof path)
      return zone;
    std::memcpy(path, name, name_length + 1);
  }
  std::size_t size = 0;
  switch (read_file(path, buffer, &size)) {
    case FileRead::kRead:
      // A file that is not a zone file as the format describes it is one the
      // C library may read in a way of its own, or not at all: no data.
      if (read_zone_file(buffer, size, &zone.file))
        zone.kind = ZoneData::kFile;
      return zone;
    case FileRead::kUnusable: return zone;
    case FileRead::kMissing: break;
  }
  // No file: TZ is a rule text; an unset TZ, or one naming the system zone's
  // file, is UTC.
  zone.kind = ZoneData::kRule;
  if (tz == nullptr || std::strcmp(tz, kSystemZoneFile) == 0)
    zone.rule_text = "UTC0";
  else
    zone.rule_text = tz;
#else
  (void)buffer;
#endif
  return zone;
}
