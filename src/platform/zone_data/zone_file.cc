// Zone files (TZif): taken or refused as glibc takes them, and the state
// they give an instant. See zone_data.h.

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

// glibc refuses more standard/wall or UT/local flags than types.
bool flags_fit(const Counts& counts) {
  return counts.isstd <= counts.type && counts.isut <= counts.type;
}

// The size of the data block that follows a header.
std::uint64_t block_size(const Counts& counts, std::uint64_t time_bytes) {
  return counts.time * (time_bytes + 1) + counts.type * 6 + counts.chars +
         counts.leap * (time_bytes + 4) + counts.isstd + counts.isut;
}

long long transition(const ZoneFile& file, std::size_t i) {
  return read_time(file.transitions + i * file.time_bytes, file.time_bytes);
}

long long leap_time(const ZoneFile& file, std::size_t i) {
  return read_time(file.leap_table + i * (file.time_bytes + 4),
                   file.time_bytes);
}

const unsigned char* type_record(const ZoneFile& file, std::size_t type) {
  return file.type_table + type * 6;
}

// The type glibc takes before the first transition: the first standard
// one, or the first of all when every type is daylight time.
std::size_t first_standard_type(const ZoneFile& file) {
  for (std::size_t type = 0; type < file.types; ++type)
    if (type_record(file, type)[4] == 0)
      return type;
  return 0;
}

}  // namespace

ZoneRead read_zone_file(const unsigned char* data, std::size_t size,
                        ZoneFile* file) {
  *file = ZoneFile();
  const std::uint64_t file_size = size;
  if (file_size < kHeaderSize || !has_magic(data) ||
      !flags_fit(counts_at(data)))
    return ZoneRead::kRefused;
  // Version 2 and later repeat the data with 8-byte times after the first
  // block, which glibc reads alone; of the first, only the header counts.
  std::uint64_t header = 0;
  std::uint64_t time_bytes = 4;
  if (data[4] != '\0') {
    header = kHeaderSize + block_size(counts_at(data), 4);
    time_bytes = 8;
    if (header > file_size || file_size - header < kHeaderSize ||
        !has_magic(data + header))
      return ZoneRead::kRefused;
  }
  const Counts counts = counts_at(data + header);
  const std::uint64_t end =
      header + kHeaderSize + block_size(counts, time_bytes);
  // After the 8-byte block, a newline and at least one byte more.
  if (!flags_fit(counts) || end > file_size ||
      (time_bytes == 8 && file_size - end < 2))
    return ZoneRead::kRefused;
  // Everything below lies inside the file, so every offset fits a size_t.
  file->data = data;
  file->time_bytes = static_cast<std::size_t>(time_bytes);
  file->times = static_cast<std::size_t>(counts.time);
  file->types = static_cast<std::size_t>(counts.type);
  file->leaps = static_cast<std::size_t>(counts.leap);
  file->transitions = data + static_cast<std::size_t>(header + kHeaderSize);
  const unsigned char* type_of =
      file->transitions + file->times * file->time_bytes;
  file->type_table = type_of + file->times;
  file->leap_table = file->type_table + file->types * 6 +
                     static_cast<std::size_t>(counts.chars);
  // Every type index in range, and every type's daylight flag 0 or 1 and
  // its abbreviation's index at most the count of their bytes.
  unsigned char largest_index = 0;
  for (std::size_t i = 0; i < file->times; ++i)
    largest_index = type_of[i] > largest_index ? type_of[i] : largest_index;
  if (file->times > 0 && largest_index >= file->types)
    return ZoneRead::kRefused;
  for (std::size_t type = 0; type < file->types; ++type) {
    const unsigned char* record = type_record(*file, type);
    if (record[4] > 1 || record[5] > counts.chars)
      return ZoneRead::kRefused;
  }
  // Whether the states can be computed: leap seconds that ascend.
  // (Transitions are taken to ascend: see zone_data.h.)
  bool ascending = true;
  for (std::size_t i = 1; i < file->leaps; ++i)
    ascending = ascending && leap_time(*file, i - 1) <= leap_time(*file, i);
  // The closing rule: the bytes between the newline after the block and
  // the file's last byte, up to a NUL. Without that newline, none.
  if (time_bytes == 8 && data[end] == '\n') {
    const std::size_t first = static_cast<std::size_t>(end) + 1;
    std::size_t last = first;
    while (last < size - 1 && data[last] != '\0')
      ++last;
    file->rule_text = std::string_view(
        reinterpret_cast<const char*>(data) + first, last - first);
  }
  // glibc fails on a file without types.
  if (file->types == 0)
    return ZoneRead::kNone;
  return ascending ? ZoneRead::kData : ZoneRead::kOffsetsOnly;
}

ZoneState zone_state_at(ZoneData* zone, long long at) {
  if (!zone->is_file)
    return rule_state_at(zone->rule, at);
  ZoneFile& file = zone->file;
  const unsigned char* type_of =
      file.transitions + file.times * file.time_bytes;
  ZoneState state{true, false, kNever};
  if (file.times == 0 || at < transition(file, 0)) {
    state.daylight = type_record(file, first_standard_type(file))[4] != 0;
    if (file.times > 0)
      state.until = transition(file, 0);
  } else if (at >= transition(file, file.times - 1)) {
    // The closing rule is read when it is first needed: most judgements
    // never reach it.
    if (!file.rule_text.empty() && !file.rule_read) {
      file.rule_read = true;
      file.has_rule = read_rule(file.rule_text, &file.rule);
    }
    if (!file.rule_text.empty() && !file.has_rule)
      state.known = false;
    else if (file.has_rule)
      state = rule_state_at(file.rule, at);
    else
      state.daylight = type_record(file, type_of[file.times - 1])[4] != 0;
  } else {
    // The first transition after `at`: there is one, and one at or before.
    std::size_t low = 0;
    std::size_t high = file.times - 1;
    while (high - low > 1) {
      const std::size_t middle = low + (high - low) / 2;
      if (transition(file, middle) <= at)
        low = middle;
      else
        high = middle;
    }
    state.daylight = type_record(file, type_of[low])[4] != 0;
    state.until = transition(file, high);
  }
  // A leap second changes the local time's correction.
  for (std::size_t i = 0; i < file.leaps; ++i) {
    const long long leap = leap_time(file, i);
    if (leap > at) {
      state.until = leap < state.until ? leap : state.until;
      break;
    }
  }
  return state;
}

long long zone_largest_offset(const ZoneData& zone) {
  const auto larger = [](long long largest, long long offset) {
    const long long size = offset < 0 ? -offset : offset;
    return size > largest ? size : largest;
  };
  const ZoneRule* rule = zone.is_file ? nullptr : &zone.rule;
  long long largest = 0;
  if (zone.is_file) {
    const ZoneFile& file = zone.file;
    for (std::size_t type = 0; type < file.types; ++type)
      largest = larger(largest, read_i32(type_record(file, type)));
    // A closing rule's offsets are a rule's.
    if (!file.rule_text.empty())
      largest = larger(largest, kLargestRuleOffset);
  }
  if (rule != nullptr) {
    largest = larger(largest, rule->standard_offset);
    largest = larger(largest, rule->daylight_offset);
  }
  if (zone.is_file && zone.file.leaps > 0) {
    // A leap second's correction moves the local time too; the leap second
    // itself reads as one second more.
    const ZoneFile& file = zone.file;
    long long correction = 0;
    for (std::size_t i = 0; i < file.leaps; ++i)
      correction = larger(correction,
                          read_i32(file.leap_table + i * (file.time_bytes + 4) +
                                   file.time_bytes));
    largest += correction + 1;
  }
  return largest;
}
