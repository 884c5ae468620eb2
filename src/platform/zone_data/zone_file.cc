// Zone files (TZif) as the format describes them. See zone_data.h.

#include <algorithm>

#include "platform/zone_data/zone_data.h"

namespace {

// The numbers of a zone file are big-endian, whatever the host's order.
std::uint32_t read_u32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
         (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

long long read_i32(const unsigned char* p) {
  const long long value = read_u32(p);
  return value >= 0x80000000LL ? value - 0x100000000LL : value;
}

// A time, two's complement in 4 or 8 bytes.
long long read_time(const unsigned char* p, std::size_t bytes) {
  if (bytes == 4)
    return read_i32(p);
  const std::uint64_t value =
      (std::uint64_t{read_u32(p)} << 32) | std::uint64_t{read_u32(p + 4)};
  return static_cast<long long>(value);
}

// Leap second `i`'s correction: how many seconds local time is moved from
// that leap second on.
long long leap_correction(const ZoneFile& file, std::size_t i) {
  return read_i32(file.leap_table + i * (file.time_bytes + 4) +
                  file.time_bytes);
}

bool has_magic(const unsigned char* p) {
  return p[0] == 'T' && p[1] == 'Z' && p[2] == 'i' && p[3] == 'f';
}

constexpr std::uint64_t kHeaderSize = 44;

// A header's six counts, each at most 2^32 - 1: in 64 bits, no product or
// sum of them below can wrap.
struct Counts {
  std::uint64_t isut, isstd, leap, time, type, chars;
};

Counts counts_at(const unsigned char* header) {
  return {read_u32(header + 20), read_u32(header + 24), read_u32(header + 28),
          read_u32(header + 32), read_u32(header + 36), read_u32(header + 40)};
}

// The counts the format allows: at least one type and one byte of names,
// and the standard/wall and UT/local flags for every type or for none.
bool counts_valid(const Counts& counts) {
  return counts.type > 0 && counts.chars > 0 &&
         (counts.isstd == 0 || counts.isstd == counts.type) &&
         (counts.isut == 0 || counts.isut == counts.type);
}

// The size of the data block that follows a header.
std::uint64_t block_size(const Counts& counts, std::uint64_t time_bytes) {
  return counts.time * (time_bytes + 1) + counts.type * 6 + counts.chars +
         counts.leap * (time_bytes + 4) + counts.isstd + counts.isut;
}

}  // namespace

bool read_zone_file(const unsigned char* data, std::size_t size,
                    ZoneFile* file) {
  *file = ZoneFile();
  const std::uint64_t file_size = size;
  if (file_size < kHeaderSize || !has_magic(data))
    return false;
  // Version 2 and later repeat the data with 8-byte times after the first
  // block; only the second is read, and only the first's header counts.
  std::uint64_t header = 0;
  std::uint64_t time_bytes = 4;
  if (data[4] != '\0') {
    const Counts first = counts_at(data);
    if (!counts_valid(first))
      return false;
    header = kHeaderSize + block_size(first, 4);
    time_bytes = 8;
    if (header > file_size || file_size - header < kHeaderSize ||
        !has_magic(data + header))
      return false;
  }
  const Counts counts = counts_at(data + header);
  const std::uint64_t end =
      header + kHeaderSize + block_size(counts, time_bytes);
  if (!counts_valid(counts) || end > file_size)
    return false;
  // Everything below lies inside the file, so every offset fits a size_t.
  file->time_bytes = static_cast<std::size_t>(time_bytes);
  file->times = static_cast<std::size_t>(counts.time);
  file->types = static_cast<std::size_t>(counts.type);
  file->leaps = static_cast<std::size_t>(counts.leap);
  file->transitions = data + static_cast<std::size_t>(header + kHeaderSize);
  const unsigned char* type_of =
      file->transitions + file->times * file->time_bytes;
  file->type_table = type_of + file->times;
  file->names = file->type_table + file->types * 6;
  file->name_bytes = static_cast<std::size_t>(counts.chars);
  file->leap_table = file->names + file->name_bytes;
  if (std::any_of(type_of, type_of + file->times,
                  [file](unsigned char type) { return type >= file->types; }))
    return false;
  for (std::size_t type = 0; type < file->types; ++type) {
    const unsigned char* record = file->type_table + type * 6;
    if (record[4] > 1 || record[5] >= file->name_bytes)
      return false;
  }
  // Each leap second moves the correction by one, from zero.
  long long correction = 0;
  for (std::size_t i = 0; i < file->leaps; ++i) {
    const long long next = leap_correction(*file, i);
    if (next - correction != 1 && correction - next != 1)
      return false;
    correction = next;
  }
  // Version 2 and later end in a footer: a newline, then a rule text up to
  // the next newline. A file that ends before that newline has the same
  // text, and nothing else it could mean.
  if (time_bytes == 8) {
    if (end == file_size || data[end] != '\n')
      return false;
    const std::string_view rest(
        reinterpret_cast<const char*>(data) + static_cast<std::size_t>(end) + 1,
        static_cast<std::size_t>(file_size - end - 1));
    file->rule_text = rest.substr(0, rest.find('\n'));
  }
  return true;
}

long long zone_transition(const ZoneFile& file, std::size_t i) {
  return read_time(file.transitions + i * file.time_bytes, file.time_bytes);
}

std::size_t zone_type_index(const ZoneFile& file, std::size_t i) {
  return file.transitions[file.times * file.time_bytes + i];
}

ZoneType zone_type(const ZoneFile& file, std::size_t type) {
  const unsigned char* record = file.type_table + type * 6;
  ZoneType out;
  out.offset = read_i32(record);
  out.daylight = record[4] != 0;
  // The name runs from its index to a NUL within the table.
  const std::string_view names(reinterpret_cast<const char*>(file.names),
                               file.name_bytes);
  const std::size_t end = names.find('\0', record[5]);
  if (end != std::string_view::npos)
    out.name = std::string_view(names.data() + record[5], end - record[5]);
  return out;
}

ZoneOffsets zone_offsets(const ZoneFile& file) {
  ZoneOffsets offsets{read_i32(file.type_table), read_i32(file.type_table)};
  for (std::size_t type = 1; type < file.types; ++type) {
    const long long offset = read_i32(file.type_table + type * 6);
    offsets.least = std::min(offsets.least, offset);
    offsets.most = std::max(offsets.most, offset);
  }
  // A leap second's correction moves local time by its count of seconds,
  // and the inserted second itself by one more.
  long long correction = 0;
  for (std::size_t i = 0; i < file.leaps; ++i) {
    const long long value = leap_correction(file, i);
    correction = std::max(correction, value < 0 ? -value : value);
  }
  if (file.leaps > 0) {
    offsets.least -= correction + 1;
    offsets.most += correction + 1;
  }
  return offsets;
}
