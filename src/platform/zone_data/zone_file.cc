// Zone files (TZif): the proof from their header, transitions, types and
// closing rule. See zone_data.h.

#include <cstdint>

#include "platform/zone_data/zone_data.h"

namespace {

// The numbers of a zone file are big-endian, whatever the host's order.
std::uint32_t read_u32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
         (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

// A transition time, two's complement in 4 or 8 bytes.
long long read_time(const unsigned char* p, std::size_t bytes) {
  if (bytes == 4) {
    const long long value = read_u32(p);
    return value >= 0x80000000LL ? value - 0x100000000LL : value;
  }
  const std::uint64_t value =
      (std::uint64_t{read_u32(p)} << 32) | std::uint64_t{read_u32(p + 4)};
  return static_cast<long long>(value);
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

// The size of the data block that follows a header.
std::uint64_t block_size(const Counts& counts, std::uint64_t time_bytes) {
  return counts.time * (time_bytes + 1) + counts.type * 6 + counts.chars +
         counts.leap * (time_bytes + 4) + counts.isstd + counts.isut;
}

// Whether the closing rule, "\n" rule "\n" filling [begin, size), proves
// that no instant past the last transition is daylight time. An empty rule
// is none: the C library then keeps the last transition's type, which the
// caller has judged.
bool closing_rule_proves(const unsigned char* data, std::size_t begin,
                         std::size_t size) {
  if (size - begin < 2 || data[begin] != '\n' || data[size - 1] != '\n')
    return false;
  for (std::size_t i = begin + 1; i < size - 1; ++i)
    if (data[i] == '\0' || data[i] == '\n')
      return false;
  const char* rule = reinterpret_cast<const char*>(data + begin + 1);
  return size - begin == 2 ||
         rule_proves_no_daylight_time(std::string_view(rule, size - 2 - begin));
}

}  // namespace

// The type in force at `from` (before the first transition the C library
// takes the first standard type), the types of the transitions up to `to`,
// and past the last transition the closing rule, or without one the last
// type.
bool zone_file_proves_no_daylight_time(const unsigned char* data,
                                       std::size_t size, long long from,
                                       long long to) {
  const std::uint64_t file_size = size;
  if (file_size < kHeaderSize || !has_magic(data))
    return false;
  // Version 2 and later repeat the data with 8-byte times after the first
  // block; those are the ones read.
  std::uint64_t header = 0;
  std::uint64_t time_bytes = 4;
  if (data[4] != '\0') {
    header = kHeaderSize + block_size(counts_at(data), 4);
    time_bytes = 8;
    if (header > file_size || file_size - header < kHeaderSize ||
        !has_magic(data + header))
      return false;
  }
  const Counts counts = counts_at(data + header);
  const std::uint64_t end =
      header + kHeaderSize + block_size(counts, time_bytes);
  if (counts.type == 0 || end > file_size)
    return false;
  // Everything below lies inside the file, so every offset fits a size_t.
  const std::size_t times = static_cast<std::size_t>(counts.time);
  const std::size_t types = static_cast<std::size_t>(counts.type);
  const std::size_t bytes = static_cast<std::size_t>(time_bytes);
  const unsigned char* transitions =
      data + static_cast<std::size_t>(header + kHeaderSize);
  const unsigned char* type_of = transitions + times * bytes;
  const unsigned char* type_table = type_of + times;
  const auto transition = [&](std::size_t i) {
    return read_time(transitions + i * bytes, bytes);
  };
  const auto daylight_type = [&](std::size_t type) {
    return type >= types || type_table[type * 6 + 4] != 0;
  };
  bool has_standard_type = false;
  for (std::size_t type = 0; type < types; ++type)
    has_standard_type = has_standard_type || !daylight_type(type);
  if (times == 0)
    return has_standard_type;
  // The first transition after `from`.
  std::size_t low = 0;
  std::size_t high = times;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (transition(middle) <= from)
      low = middle + 1;
    else
      high = middle;
  }
  if (low > 0 ? daylight_type(type_of[low - 1]) : !has_standard_type)
    return false;
  for (std::size_t i = low; i < times && transition(i) <= to; ++i)
    if (daylight_type(type_of[i]))
      return false;
  if (transition(times - 1) > to || bytes == 4)
    return true;
  return closing_rule_proves(data, static_cast<std::size_t>(end), size);
}
